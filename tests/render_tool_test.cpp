// The offline renderer, run as the program it is: checksum runs over a list
// of positions, the song clock at fixed frame rates, and the files it writes
// (MP4, lossless MKV, PNG pictures) probed and decoded with FFmpeg. The data
// are made here: an archive of real JPEG pictures of the sizes the show
// needs, and small XM songs of known tempo, so that each pass's song
// position is known exactly.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "render/framebuffer.h"
#include "support/archive_writer.h"
#include "support/jpeg_writer.h"
#include "support/scratch_dir.h"
#include "tools/assets/xm_writer.h"
#include "tools/checksums/frame_crc.h"
#include "tools/render/convert.h"
#include "tools/render/options.h"

namespace {

namespace fs = std::filesystem;

// ---- Data -------------------------------------------------------------------

// Two colours: a box at the top left and the rest, so that a picture put in
// the wrong place or with the wrong pitch changes the frames.
std::string picture(int width, int height, uint16_t box, uint16_t rest)
{
    // The row stride is the picture's own width, so rows are packed without padding, and the box
    // is cut short in a picture narrower than 96 or lower than 40 pixels.
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = (x < 96 && y < 40) ? box : rest;
    return testjpeg::encodeRgb565(pixels.data(), width, height, {100, 3, true});
}

// Builds one JPEG for each entry of ShowPictures, in that table's order and at the sizes it gives,
// and joins the packed entries into one string that the fixture writes as orvanth.dat.
std::string showArchive()
{
    std::string archive;
    uint16_t colour = 0x1234;
    for (const ShowPictureEntry& e : ShowPictures) {
        // The area outside the box gets the bitwise complement of the box colour, so the two
        // differ in every bit: 0x1234 goes with 0xEDCB.
        archive += archiveEntry(e.name, picture(e.width, e.height, colour, static_cast<uint16_t>(~colour)));
        // Moves to another colour for the next picture, keeping the low 16 bits: 0x1234 * 7 +
        // 0x0841 gives 0x87AD. Frames drawn from different pictures can then be told apart by
        // their checksums.
        colour = static_cast<uint16_t>(colour * 7 + 0x0841);
    }
    return archive;
}

// An XM song of empty 64-row patterns, one per order, at the given speed
// (ticks per row) and tempo: a row lasts speed * 2.5 / bpm seconds.
std::string xmSong(int orders, int speed, int bpm)
{
    XmModule song;
    song.name = "render test";
    song.tracker = "orvanth tests";
    song.channels = 2;
    song.speed = speed;
    song.bpm = bpm;
    // Order i plays pattern i, so a timeline position is simply order * 64 + row, and it rises
    // steadily through the song. The order is stored in a byte, which limits this helper to 256
    // orders.
    for (int i = 0; i < orders; ++i) {
        song.orders.push_back(static_cast<uint8_t>(i));
        song.patterns.emplace_back(64, song.channels);
    }
    const std::vector<uint8_t> bytes = writeXmModule(song);
    return std::string(bytes.begin(), bytes.end());
}

// ---- Running the tool ---------------------------------------------------------

struct ToolRun {
    // Stays -1 unless a normal exit is seen, so a run that ended abnormally cannot pass for status
    // 0.
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps an argument in single quotes for the shell that std::system starts. A single quote inside
// closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'. Without this,
// spaces or parentheses in a path would be read as shell syntax.
std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs orvanth-render in the current directory.
ToolRun render(const std::vector<std::string>& args)
{
    std::string command = quoted(ORVANTH_RENDER_TOOL);
    for (const std::string& a : args)
        command += " " + quoted(a);
    // Both streams go to files in the current directory, which the next call overwrites. The
    // results are therefore read into strings below, and two ToolRun values can be compared after
    // both runs.
    command += " >render.out 2>render.err";
    const int raw = std::system(command.c_str());
    ToolRun run;
    // std::system returns a wait status, not an exit code: the code has to be taken out with
    // WEXITSTATUS, and that is meaningful only when WIFEXITED holds.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readBytes("render.out");
    run.err = readBytes("render.err");
    return run;
}

// Splits at newlines. A final newline adds no empty last line, while empty lines in between are
// kept, so passLines can object to them.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

// One checksum line as the tool prints it: the pass number, which counts from 1, the timeline
// position shown, and eight lower-case hex digits.
struct PassLine {
    unsigned long pass;
    unsigned long position;
    std::string crc;
};

// The checksum lines and the closing word and count; fails the test on any
// other line.
std::vector<PassLine> passLines(const std::string& out, std::string& closing, unsigned long& closingPass)
{
    std::vector<PassLine> result;
    // An empty closing word means that no closing line has been seen yet. In that case closingPass
    // keeps the caller's value, so callers that check it set it first.
    closing.clear();
    for (const std::string& line : lines(out)) {
        EXPECT_TRUE(closing.empty()) << "line after the closing line: " << line;
        unsigned long pass, position;
        char crc[9], word[8];
        // Receives the number of characters matched through %n, which sscanf does not count in its
        // result. Comparing it with the line length rejects trailing text; it stays 0 when the
        // match stops early.
        int used = 0;
        // The scan set takes at most eight digits, which with the terminator fills crc[9], but it
        // would also accept fewer, hence the separate length test. A line such as "quit 2" fails
        // at the first number and falls through to the closing-line pattern.
        if (std::sscanf(line.c_str(), "%lu %lu %8[0-9a-f]%n", &pass, &position, crc, &used) == 3 &&
            used == static_cast<int>(line.size()) && std::string(crc).size() == 8) {
            result.push_back(PassLine{pass, position, crc});
        } else if (std::sscanf(line.c_str(), "%7s %lu%n", word, &closingPass, &used) == 2 &&
                   used == static_cast<int>(line.size()) &&
                   (std::string(word) == "quit" || std::string(word) == "end")) {
            closing = word;
        } else {
            ADD_FAILURE() << "unexpected line on standard output: '" << line << "'";
        }
    }
    return result;
}

// A dump file back to the RGB565 frame it was made from.
std::vector<uint16_t> undump(const std::string& bytes)
{
    // A dump has four bytes per pixel in the order blue, green, red and one that is ignored. Bytes
    // at the end that do not make up a whole pixel are dropped, so callers check the size first.
    std::vector<uint16_t> frame;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const unsigned b = static_cast<unsigned char>(bytes[i]), g = static_cast<unsigned char>(bytes[i + 1]),
                       r = static_cast<unsigned char>(bytes[i + 2]);
        // Keeps the top 5, 6 and 5 bits of red, green and blue. Bytes 00 00 FF, pure red, give 31
        // << 11 = 0xF800.
        frame.push_back(static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
    }
    return frame;
}

// ---- Reading what was written ---------------------------------------------------

struct StreamFacts {
    // Counted by reading the file through, not taken from its header. For the video stream one
    // packet is taken as one frame.
    int frames = 0;  // packets
    // Remains 0 when the container states no duration for the stream.
    double seconds = 0;
    int width = 0, height = 0;
    std::string codec;
    // A pixel format for video and a sample format for audio, as FFmpeg numbers them; -1 is its
    // value for none.
    int format = -1;
    int sampleRate = 0;
};

struct MediaFacts {
    bool opened = false;
    StreamFacts video, audio;
};

// Reads the stream parameters first and then walks through the packets to count them, without
// decoding anything. A file that cannot be opened gives the defaults with opened false, so tests
// check that flag or a count before relying on the rest.
MediaFacts probe(const std::string& file)
{
    MediaFacts facts;
    AVFormatContext* input = nullptr;
    // On failure avformat_open_input leaves the pointer null, so there is nothing to close on this
    // early return.
    if (avformat_open_input(&input, file.c_str(), nullptr, nullptr) < 0)
        return facts;
    facts.opened = avformat_find_stream_info(input, nullptr) >= 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        // Whatever is not video is booked as audio, and a later stream of the same kind overwrites
        // an earlier one. This suits files with one stream of each.
        StreamFacts& s = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? facts.video : facts.audio;
        s.codec = avcodec_get_name(st->codecpar->codec_id);
        s.width = st->codecpar->width;
        s.height = st->codecpar->height;
        s.format = st->codecpar->format;
        s.sampleRate = st->codecpar->sample_rate;
        // Durations are in units of the stream's time base: 48000 units of 1/48000 are one second.
        // The no-value marker must be left out, or it would turn into a huge negative length.
        if (st->duration != AV_NOPTS_VALUE)
            s.seconds = static_cast<double>(st->duration) * av_q2d(st->time_base);
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        const AVStream* st = input->streams[packet->stream_index];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            ++facts.video.frames;
        else
            ++facts.audio.frames;
        // The packet is reused by the next read, so its data reference has to be released first.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return facts;
}

// Every picture of the file's video stream, back in RGB565 (the lossless
// outputs widen by repeating top bits, so the top bits are the words).
std::vector<std::vector<uint16_t>> decodePictures(const std::string& file)
{
    std::vector<std::vector<uint16_t>> pictures;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, file.c_str(), nullptr, nullptr) < 0)
        return pictures;
    avformat_find_stream_info(input, nullptr);
    // The index is negative when the file has no video stream. The codec and then the decoder stay
    // null, and the test below returns before the index is used on the stream array.
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = index >= 0 ? avcodec_find_decoder(input->streams[index]->codecpar->codec_id) : nullptr;
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder || avcodec_parameters_to_context(decoder, input->streams[index]->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
        // Reached with or without a decoder: avcodec_free_context accepts a pointer to null, so
        // one exit serves each way of failing.
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
        return pictures;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes out whatever pictures the decoder has ready. One packet may yield none or several, so
    // this loops until receive reports that it needs more input or has reached the end.
    auto collect = [&]() {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            std::vector<uint16_t> words;
            // Two packed layouts are handled: BGR0 with four bytes a pixel and blue first, and
            // otherwise three bytes a pixel with red first, as PNG pictures decode. Another pixel
            // format would be read wrongly, so a new kind of output needs its own case here.
            const bool bgr0 = frame->format == AV_PIX_FMT_BGR0;
            const int step = bgr0 ? 4 : 3;
            for (int y = 0; y < frame->height; ++y) {
                // Rows are found through linesize, because FFmpeg may pad each row beyond width *
                // step bytes.
                const uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
                for (int x = 0; x < frame->width; ++x) {
                    const uint8_t* p = row + x * step;
                    const unsigned r = bgr0 ? p[2] : p[0], g = p[1], b = bgr0 ? p[0] : p[2];
                    words.push_back(static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
                }
            }
            pictures.push_back(std::move(words));
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
            collect();
        av_packet_unref(packet);
    }
    // A null packet puts the decoder in draining mode, and the collect after it fetches pictures
    // still held back. Without it the last frames of a clip could be missing.
    avcodec_send_packet(decoder, nullptr);
    collect();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return pictures;
}

// ---- Fixture ------------------------------------------------------------------------

// Data directories shared by the suite: the same pictures with different songs.
class RenderToolTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the JPEG pictures are encoded a single
    // time. Tests must treat these directories as read-only, since later tests use the same files.
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "orvanth-render-data-XXXXXX").string();
        // mkdtemp replaces the six X in the string itself, so the name is known only after the
        // call and dataRoot is set from the changed pattern.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataRoot = pattern;
        const std::string archive = showArchive();
        ASSERT_FALSE(archive.empty());
        // A row lasts speed * 2.5 / bpm seconds. For "rows" that is 6 * 2.5 / 125 = 0.12 s, and 2
        // * 64 rows make 15.36 s. For "fast" there are 33 * 64 = 2112 rows, enough to pass
        // position 2016 before the song is over.
        struct Song {
            const char* dir;
            int orders, speed, bpm;
        };
        // rows: 7.2 frames a row at 60 fps; fast: reaches the end marker in about 20 s.
        for (const Song& song : {Song{"rows", 2, 6, 125}, Song{"fast", 33, 1, 255}, Song{"nosong", 0, 0, 0}}) {
            const fs::path dir = fs::path(dataRoot) / song.dir;
            fs::create_directory(dir);
            ASSERT_TRUE(writeBytes((dir / "orvanth.dat").string(), archive));
            // Zero orders mean that no song file is written at all. Runs that take their positions
            // from a list use this directory, which shows that they need no song.
            if (song.orders > 0) {
                ASSERT_TRUE(writeBytes((dir / "(velkora.xm").string(), xmSong(song.orders, song.speed, song.bpm)));
            }
        }
    }
    static void TearDownTestSuite()
    {
        // The error_code overload does not throw, so a failure to clean up cannot fail the suite.
        std::error_code ignored;
        fs::remove_all(dataRoot, ignored);
    }
    static std::string data(const char* dir) { return (fs::path(dataRoot) / dir).string(); }

    ScratchDirectory scratch;  // outputs and positions files go here
    static std::string dataRoot;
};

std::string RenderToolTest::dataRoot;

// ---- Checksum runs over positions --------------------------------------------------

TEST_F(RenderToolTest, PositionsRunPrintsOneLinePerPassAndDumpsMatchTheChecksums)
{
    // The list mixes in blank lines, surrounding spaces and a CRLF ending, which must not count as
    // positions, and it jumps backwards at the end, since positions are taken in the order given.
    ASSERT_TRUE(writeBytes("positions.txt", "0\n\n5\n  700 \n\n1600\r\n1\n"));
    const ToolRun run = render({"--positions", "positions.txt", "--crc", "--data", data("nosong"), "--dump",
                            "0:start.dmp", "--dump", "2:second.dmp", "--dump", "4:fourth.dmp"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string closing;
    unsigned long closingPass = 0;
    const std::vector<PassLine> passes = passLines(run.out, closing, closingPass);
    const unsigned long expectedPositions[] = {0, 5, 700, 1600, 1};
    ASSERT_EQ(passes.size(), 5u);
    for (size_t i = 0; i < passes.size(); ++i) {
        EXPECT_EQ(passes[i].pass, i + 1);
        EXPECT_EQ(passes[i].position, expectedPositions[i]);
    }
    EXPECT_EQ(closing, "end");
    EXPECT_EQ(closingPass, 5u);

    // Dumps hold the frame of their pass: back to RGB565 they give its checksum.
    const struct {
        const char* file;
        size_t line;
    } dumps[] = {{"second.dmp", 1}, {"fourth.dmp", 3}};
    for (const auto& d : dumps) {
        const std::string bytes = readBytes(d.file);
        // 640 * 480 pixels at four bytes each. Checked before undump, which would silently accept
        // a shorter file.
        ASSERT_EQ(bytes.size(), 1228800u) << d.file;
        EXPECT_EQ(crcHex(frameCrc(undump(bytes).data())), passes[d.line].crc) << d.file;
    }
    // Pass 0 is the loading screen left by the start-up: drawn, and not the first pass's frame.
    const std::string start = readBytes("start.dmp");
    ASSERT_EQ(start.size(), 1228800u);
    EXPECT_NE(start.find_first_not_of('\0'), std::string::npos);
    EXPECT_NE(crcHex(frameCrc(undump(start).data())), passes[0].crc);
    EXPECT_NE(passes[1].crc, passes[2].crc) << "different scenes drew the same frame";
}

TEST_F(RenderToolTest, RunEndsWithQuitAtTheEndMarkerAndWithEndWhenTheListRunsOut)
{
    // The end range runs from 2016 to 2079, and the cases touch both ends and the first position
    // after it. The expected count covers both the checksum lines and the number on the closing
    // line: in the first case position 3 is never run, so both are 2.
    const struct {
        const char* positions;
        const char* closing;
        unsigned long passes;
    } cases[] = {
        {"0\n2016\n3\n", "quit", 2},  // the end marker's pass is the last one
        {"2079\n", "quit", 1},
        {"0\n1\n", "end", 2},
        {"2080\n0\n", "end", 2},      // beyond the timeline nothing ends the show
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeBytes("positions.txt", c.positions));
        const ToolRun run = render({"--positions", "positions.txt", "--crc", "--data", data("nosong")});
        ASSERT_EQ(run.status, 0) << c.positions << run.err;
        std::string closing;
        unsigned long closingPass = 0;
        const std::vector<PassLine> passes = passLines(run.out, closing, closingPass);
        EXPECT_EQ(passes.size(), c.passes) << c.positions;
        EXPECT_EQ(closing, c.closing) << c.positions;
        EXPECT_EQ(closingPass, c.passes) << c.positions;
    }
}

TEST_F(RenderToolTest, BenchRunPrintsOnlyItsTimingLine)
{
    ASSERT_TRUE(writeBytes("positions.txt", "0\n1\n2\n"));
    // The checksum run over the same list supplies the expected value, so no checksum has to be
    // recorded here.
    const ToolRun crc = render({"--positions", "positions.txt", "--crc", "--data", data("nosong")});
    const ToolRun bench = render({"--positions", "positions.txt", "--bench", "--data", data("nosong")});
    ASSERT_EQ(bench.status, 0) << bench.err;
    std::string closing;
    unsigned long closingPass;
    const std::vector<PassLine> passes = passLines(crc.out, closing, closingPass);
    ASSERT_EQ(passes.size(), 3u);
    unsigned long count, ms;
    char last[9];
    int used = 0;
    // Three conversions are expected, as %n is not counted. The offset it stores lets the next
    // check demand that nothing but a newline follows.
    ASSERT_EQ(std::sscanf(bench.out.c_str(), "passes %lu ms %lu crc %8[0-9a-f]%n", &count, &ms, last, &used), 3)
        << bench.out;
    EXPECT_EQ(bench.out.substr(static_cast<size_t>(used)), "\n");
    EXPECT_EQ(count, 3u);
    // The timing line carries the checksum of the last pass, which ties the timed run to the
    // frames of the normal one.
    EXPECT_EQ(last, passes[2].crc);
}

TEST_F(RenderToolTest, BadCommandLinesAndPositionFilesAreRefusedWithoutOutput)
{
    // Rows with a positions text get the usual positions arguments put in front; rows with null
    // are run with just their own. In the "no frame" row the range 1.001 to 1.01 falls between two
    // moments at 60 a second, 60/60 = 1.0 and 61/60 = 1.0167, so nothing is left to export.
    const struct {
        const char* positions;  // null: no positions file
        std::vector<std::string> args;
        // A fragment that must appear in the error text, naming the option or line at fault, so a
        // refusal for some other reason does not pass.
        const char* message;
    } cases[] = {
        {"12\nabc\n", {}, "line 2"},
        {"-1\n", {}, "line 1"},
        {"1.5\n", {}, "line 1"},
        {"+3\n", {}, "line 1"},
        {"4294967296\n", {}, "line 1"},
        {"7 8\n", {}, "line 1"},
        {"\n \n", {}, "no positions"},
        {"1\n", {"--bogus"}, "--bogus"},
        {"1\n", {"--dump", "x.dmp"}, "PASS:FILE"},
        {"1\n", {"--out", "clip.mp4"}, "--positions"},
        {nullptr, {"--crc", "--bench", "--data", data("rows")}, "--bench"},
        {nullptr, {"--out", "clip.avi", "--data", data("rows")}, ".mp4"},
        {nullptr, {"--out", "clip.mp4", "--scale", "0", "--data", data("rows")}, "--scale"},
        {nullptr, {"--out", "clip.mp4", "--scale", "9", "--data", data("rows")}, "--scale"},
        {nullptr, {"--out", "clip.mp4", "--preset", "quick", "--data", data("rows")}, "preset"},
        {nullptr, {"--out", "clip.mp4", "--fps", "0", "--data", data("rows")}, "--fps"},
        {nullptr, {"--out", "clip.mp4", "--start", "1:75", "--data", data("rows")}, "--start"},
        {nullptr, {"--out", "clip.mp4", "--start", "2", "--end", "1", "--data", data("rows")}, "--end"},
        {nullptr, {"--out", "clip.mp4", "--start", "2", "--end", "2", "--data", data("rows")}, "--end"},
        {nullptr, {"--out", "clip.mp4", "--start", "1.001", "--end", "1.01", "--data", data("rows")}, "no frame"},
        // The song lasts 15.36 s: 922 passes at 60 a second, the last at 15.35 s.
        {nullptr, {"--out", "clip.mp4", "--start", "5:00", "--data", data("rows")}, "end of the show"},
        {nullptr, {"--out", "clip.mp4", "--start", "15.36", "--data", data("rows")}, "0:15.367"},
        {nullptr, {"--out", "clip.mp4", "--view", "wide", "--data", data("rows")}, "--view"},
        {nullptr, {"--data", data("rows")}, "nothing to do"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        if (c.positions) {
            ASSERT_TRUE(writeBytes("positions.txt", c.positions));
            args.insert(args.begin(), {"--positions", "positions.txt", "--crc", "--data", data("nosong")});
        }
        const ToolRun run = render(args);
        // Reads the first two arguments, so a row without a positions text needs at least two.
        const std::string what = c.positions ? std::string(c.positions) : c.args[0] + " " + c.args[1];
        EXPECT_NE(run.status, 0) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << what << ": " << run.err;
        // A refusal must come before the output file is created. This also keeps one case from
        // leaving a file that the next would trip over.
        EXPECT_FALSE(fs::exists("clip.mp4")) << what;
    }
}

TEST_F(RenderToolTest, MissingOrBadDataAndUnwritableOutputsAreReported)
{
    fs::create_directory("empty");
    fs::create_directory("badsong");
    ASSERT_TRUE(writeBytes("badsong/(velkora.xm", "not a module"));
    // Each bad directory has one bad file beside a good copy of the other, so the error can come
    // only from the file under test.
    fs::copy_file(data("rows") + "/orvanth.dat", "badsong/orvanth.dat");
    fs::create_directory("badpictures");
    fs::copy_file(data("rows") + "/(velkora.xm", "badpictures/(velkora.xm");
    ASSERT_TRUE(writeBytes("badpictures/orvanth.dat", archiveEntry("fullwide.jpg", "no picture")));
    // The exit status tells the kinds of failure apart: 1 for missing files and outputs that
    // cannot be written, 2 for the pictures and 255 for the music player. A status is eight bits
    // wide, so 255 is also what an exit value of -1 looks like.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--out", "clip.mp4", "--data", "empty"}, 1, "(velkora.xm"},
        {{"--out", "clip.mp4", "--data", "nowhere"}, 1, "nowhere"},
        {{"--out", "clip.mp4", "--data", "badsong"}, 255, "music player"},
        {{"--out", "clip.mp4", "--data", "badpictures"}, 2, "orvanth.dat"},
        {{"--out", "missing/clip.mp4", "--data", data("rows")}, 1, "missing/clip.mp4"},
        {{"--frames", "clip.mp4/frames", "--data", data("rows")}, 1, "clip.mp4/frames"},
        {{"--crc", "--dump", "1:missing/a.dmp", "--data", data("rows")}, 1, "missing/a.dmp"},
    };
    for (const auto& c : cases) {
        const ToolRun run = render(c.args);
        const std::string what = c.args[0] + " " + c.args[1] + " " + c.args.back();
        EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << what << ": " << run.err;
        // This matters for the "clip.mp4/frames" row as well: the missing parent directory must
        // not be created on the way.
        EXPECT_FALSE(fs::exists("clip.mp4")) << what;
        EXPECT_EQ(run.out, "") << what;
    }
}

// The song lasts 15.36 s: at 60 a second its last pass shows 15.35 s.
TEST_F(RenderToolTest, AStartAtTheShowsLastMomentExportsItsLastFrame)
{
    // 15.35 s is exactly moment 921/60, so it belongs to the clip. The next moment, 922/60 =
    // 15.367 s, lies past the song's 15.36 s, which leaves a single frame.
    const ToolRun run = render({"--out", "last.mkv", "--start", "15.35", "--quiet", "--data", data("rows")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(probe("last.mkv").video.frames, 1);
}

// ---- The song clock --------------------------------------------------------------------

// At 125 BPM and speed 6 a row is 5760 samples at 48 kHz; pass n shows the
// moment n / fps, which starts at sample floor(n * 48000 / fps).
TEST_F(RenderToolTest, SongClockPositionsFollowTheRowsAtEveryFrameRate)
{
    const struct {
        const char* fps;
        uint64_t numerator, denominator;
    } rates[] = {{"60", 60, 1}, {"60000/1001", 60000, 1001}, {"25", 25, 1}};
    for (const auto& rate : rates) {
        const ToolRun run = render({"--crc", "--fps", rate.fps, "--data", data("rows")});
        ASSERT_EQ(run.status, 0) << rate.fps << run.err;
        std::string closing;
        unsigned long closingPass = 0;
        const std::vector<PassLine> passes = passLines(run.out, closing, closingPass);
        // The song lasts 128 rows, 15.36 s: the last pass is the one whose
        // frame reaches that length.
        const FrameRate fps{rate.numerator, rate.denominator};
        // 0.12 s a row at 48000 samples a second is 5760 samples, which makes 737280 for the song.
        // At 60 fps a pass takes 800 samples, 921.6 passes fill the song, and the loop below
        // counts 922.
        const uint64_t songSamples = 128 * 5760;
        uint64_t expectedPasses = 0;
        while (samplesBeforePass(expectedPasses, fps, sys::SongSampleRate) < songSamples)
            ++expectedPasses;
        ASSERT_EQ(passes.size(), expectedPasses) << rate.fps;
        EXPECT_EQ(closing, "end");
        for (size_t i = 0; i < passes.size(); ++i) {
            // Index i is the number of passes before this one, so it gives the start of the moment
            // shown. At 60 fps, i = 7 starts at sample 5600, still row 0, and i = 8 at 6400,
            // already row 1: pass 9 is the first of row 1.
            const uint64_t row = samplesBeforePass(i, fps, sys::SongSampleRate) / 5760;
            // Written as order times 64 plus the row within the pattern, the form of a timeline
            // position. As the orders play their patterns in sequence, it equals the plain row
            // count: row 70 is order 1, row 6.
            ASSERT_EQ(passes[i].position, (row / 64) * 64 + row % 64) << rate.fps << " pass " << i + 1;
        }
    }
    // One row every 7.2 frames at 60 fps: rows 0 to 5 start at passes 1, 9, 16, 23, 30, 37.
    const ToolRun run = render({"--crc", "--end", "0.7", "--data", data("rows")});
    std::string closing;
    unsigned long closingPass = 0;
    const std::vector<PassLine> passes = passLines(run.out, closing, closingPass);
    // The end is exclusive: moments 0/60 to 41/60 lie before 0.7 s, and 42/60 is 0.7 s itself.
    ASSERT_EQ(passes.size(), 42u);
    for (unsigned long first : {9ul, 16ul, 23ul, 30ul, 37ul}) {
        // The listed passes count from 1 and the vector from 0, so first - 1 is the pass itself.
        // The position must step up by one exactly there and hold for the pass after it.
        EXPECT_EQ(passes[first - 1].position, passes[first - 2].position + 1) << first;
        EXPECT_EQ(passes[first].position, passes[first - 1].position) << first;
    }
}

TEST_F(RenderToolTest, SongClockRunEndsAtTheEndMarker)
{
    // 2.5 / 255 s a row: the end range (2016) is reached after about 19.8 s.
    const ToolRun run = render({"--crc", "--fps", "10", "--data", data("fast")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string closing;
    unsigned long closingPass = 0;
    const std::vector<PassLine> passes = passLines(run.out, closing, closingPass);
    ASSERT_GE(passes.size(), 2u);
    EXPECT_EQ(closing, "quit");
    EXPECT_EQ(closingPass, passes.size());
    // At 10 fps a pass moves on by about 10.2 rows, so the run need not land on 2016 itself. The
    // range is 64 positions wide and cannot be jumped over, which is why only its bounds are
    // checked.
    EXPECT_GE(passes.back().position, 2016u);
    EXPECT_LT(passes.back().position, 2080u);
    // The pass before the last is still short of the range, so the show stops at the first pass
    // that enters it.
    EXPECT_LT(passes[passes.size() - 2].position, 2016u);
    for (size_t i = 1; i < passes.size(); ++i)
        ASSERT_GE(passes[i].position, passes[i - 1].position) << i;
}

// ---- Files -------------------------------------------------------------------------------

TEST_F(RenderToolTest, Mp4ClipHasTheFramesOfItsRangeAndAudioAsLongAsTheVideo)
{
    // The video length is frames over rate, not end minus start: 60 frames at 60000/1001 last
    // 1.001 s although the range is 1 s. A start between two moments moves to the next one: 0.5 s
    // at 25 fps is moment 12.5, so the clip begins with moment 13.
    const struct {
        const char* fps;
        const char* start;
        const char* end;
        int frames;
        double seconds;
    } cases[] = {
        {"60", "1", "2", 60, 1.0},
        {"60000/1001", "0", "0:01", 60, 1.001},  // moments 0 to 59 * 1.001 / 60
        {"25", "0.5", "1.3", 20, 0.8},           // passes 13 to 32 (moments 0.52 to 1.28)
    };
    for (const auto& c : cases) {
        const ToolRun run = render({"--out", "clip.mp4", "--fps", c.fps, "--start", c.start, "--end", c.end, "--scale",
                                "1", "--quiet", "--data", data("rows")});
        ASSERT_EQ(run.status, 0) << c.fps << run.err;
        EXPECT_EQ(run.out, "");
        const MediaFacts f = probe("clip.mp4");
        ASSERT_TRUE(f.opened) << c.fps;
        EXPECT_EQ(f.video.codec, "h264");
        EXPECT_EQ(f.video.width, 640);
        EXPECT_EQ(f.video.height, 360);  // the band
        EXPECT_EQ(f.video.format, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(f.video.frames, c.frames) << c.fps;
        EXPECT_NEAR(f.video.seconds, c.seconds, 1e-6) << c.fps;
        EXPECT_EQ(f.audio.codec, "aac");
        EXPECT_EQ(f.audio.sampleRate, sys::SongSampleRate);
        // Audio can only end on a whole sample, so it may differ from the video by rounding, but
        // by no more than half a sample.
        EXPECT_NEAR(f.audio.seconds, f.video.seconds, 0.5 / sys::SongSampleRate) << c.fps;
        fs::remove("clip.mp4");
    }
}

// An .mp4 holds the band at 3x by default, everything else the whole frame
// at 1x; --view and --scale choose for every output.
TEST_F(RenderToolTest, EachOutputHasItsViewAndScale)
{
    const struct {
        std::vector<std::string> args;
        int videoWidth, videoHeight;  // 0: no video
        int pictureWidth, pictureHeight;
        // Raw frames are two bytes a pixel: 640 * 480 * 2 = 614400 for the whole frame and 640 *
        // 360 * 2 = 460800 for the band. Zero means that the row writes no raw file.
        size_t rawBytesPerFrame;
    } cases[] = {
        {{"--out", "clip.mp4"}, 1920, 1080, 0, 0, 0},
        {{"--out", "clip.mp4", "--view", "frame", "--scale", "2"}, 1280, 960, 0, 0, 0},
        {{"--out", "clip.mp4", "--scale", "1", "--frames", "pictures", "--raw", "clip.raw"}, 640, 360, 640, 480,
         614400},
        {{"--out", "clip.mkv"}, 640, 480, 0, 0, 0},
        {{"--out", "clip.mkv", "--view", "band", "--raw", "clip.raw"}, 640, 360, 0, 0, 460800},
        {{"--frames", "pictures", "--view", "band", "--scale", "2"}, 0, 0, 1280, 720, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // An end of 0.05 s is moment 3/60, which is excluded, so each output holds three frames:
        // moments 0, 1/60 and 2/60.
        args.insert(args.end(), {"--end", "0.05", "--quiet", "--data", data("rows")});
        std::string what;
        for (const std::string& a : c.args)
            what += a + " ";
        const ToolRun run = render(args);
        ASSERT_EQ(run.status, 0) << what << run.err;
        const std::string video = fs::exists("clip.mp4") ? "clip.mp4" : "clip.mkv";
        if (c.videoWidth) {
            const MediaFacts f = probe(video);
            EXPECT_EQ(f.video.width, c.videoWidth) << what;
            EXPECT_EQ(f.video.height, c.videoHeight) << what;
            EXPECT_EQ(f.video.frames, 3) << what;
        }
        if (c.pictureWidth) {
            const std::vector<std::vector<uint16_t>> picture = decodePictures("pictures/pass000001.png");
            ASSERT_EQ(picture.size(), 1u) << what;
            EXPECT_EQ(picture[0].size(), static_cast<size_t>(c.pictureWidth) * c.pictureHeight) << what;
        }
        if (c.rawBytesPerFrame) {
            EXPECT_EQ(fs::file_size("clip.raw"), 3 * c.rawBytesPerFrame) << what;
        }
        // The outputs have to go before the next row, because the video to probe is picked by
        // whether clip.mp4 exists; a leftover would be probed in place of the .mkv.
        for (const char* name : {"clip.mp4", "clip.mkv", "clip.raw", "pictures"})
            fs::remove_all(name);
    }
}

// The band is rows 60-419 of the frame, exactly: lossless video, raw frames
// and the whole frame's dump agree.
TEST_F(RenderToolTest, TheBandViewHoldsTheFramesLetterboxRows)
{
    const ToolRun run = render({"--out", "band.mkv", "--view", "band", "--raw", "band.raw", "--dump", "3:third.dmp",
                                "--end", "0.05", "--quiet", "--data", data("rows")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::vector<uint16_t>> frames = decodePictures("band.mkv");
    ASSERT_EQ(frames.size(), 3u);
    const std::string raw = readBytes("band.raw");
    ASSERT_EQ(raw.size(), 3u * 460800);
    const std::vector<uint16_t> whole = undump(readBytes("third.dmp"));
    ASSERT_EQ(whole.size(), static_cast<size_t>(ScreenPixels));
    // Cuts 360 rows out of the dumped frame, starting 60 * 640 = 38400 words in. Pass 3 is the
    // third frame of the clip, hence index 2 in the video and an offset of two frames in the raw
    // file.
    const std::vector<uint16_t> band(whole.begin() + LetterboxBandTop * ScreenWidth,
                                     whole.begin() + (LetterboxBandTop + LetterboxBandRows) * ScreenWidth);
    EXPECT_EQ(frames[2], band);
    EXPECT_EQ(std::memcmp(raw.data() + 2 * 460800, band.data(), 460800), 0);
}

// The progress line counts the frames of the clip, not the passes run
// before its start.
TEST_F(RenderToolTest, ProgressCountsTheClipsFrames)
{
    const ToolRun run = render({"--out", "clip.mkv", "--start", "1", "--end", "1.5", "--data", data("rows")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> err = lines(run.err);
    ASSERT_GE(err.size(), 2u) << run.err;
    // The bar is the last line but one on standard error, with the summary after it. --quiet is
    // left out here because the other tests use it to keep these lines away.
    const std::string& last = err[err.size() - 2];
    // rfind with position 0 is a starts-with test, so what follows the count on the line is left
    // open.
    EXPECT_EQ(last.rfind("[########################] 30/30 frames ", 0), 0u) << run.err;
    EXPECT_NE(err.back().find("30 frames"), std::string::npos) << run.err;
}

TEST_F(RenderToolTest, LosslessMkvAndPicturesHoldExactlyTheFramesOfTheirPasses)
{
    // Relative output names refer to the starting directory, not the data directory.
    const ToolRun run = render({"--crc", "--out", "clip.mkv", "--frames", "pictures", "--every", "3", "--start", "1",
                            "--end", "1.1", "--quiet", "--data", data("rows")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string closing;
    unsigned long closingPass = 0;
    const std::vector<PassLine> passes = passLines(run.out, closing, closingPass);
    ASSERT_EQ(passes.size(), 6u);  // moments 60/60 to 65/60: the clip is passes 61 to 66
    // Passes keep their number in the whole show: the 60 before the start are not printed, and the
    // numbering does not restart with the clip.
    EXPECT_EQ(passes[0].pass, 61u);
    EXPECT_EQ(closing, "end");

    const MediaFacts f = probe("clip.mkv");
    EXPECT_EQ(f.video.codec, "ffv1");
    EXPECT_EQ(f.audio.codec, "flac");
    const std::vector<std::vector<uint16_t>> frames = decodePictures("clip.mkv");
    ASSERT_EQ(frames.size(), 6u);
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i].size(), static_cast<size_t>(ScreenPixels));
        EXPECT_EQ(crcHex(frameCrc(frames[i].data())), passes[i].crc) << "clip frame " << i;
    }
    // Passes 1, 4, 7, ... of the clip's range: 61 and 64.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("pictures"))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no particular order, so they are sorted before the
    // comparison. The zero-padded numbers make the order by name the order by pass.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"pass000061.png", "pass000064.png"}));
    for (unsigned long pass : {61ul, 64ul}) {
        char name[40];
        std::snprintf(name, sizeof name, "pictures/pass%06lu.png", pass);
        const std::vector<std::vector<uint16_t>> picture = decodePictures(name);
        ASSERT_EQ(picture.size(), 1u) << name;
        // The first checksum line belongs to pass 61, so pass 64 is at index 3.
        EXPECT_EQ(crcHex(frameCrc(picture[0].data())), passes[pass - 61].crc) << name;
    }
}

// ---- Pieces ------------------------------------------------------------------------------

TEST(RenderClock, EveryFrameGetsItsShareOfSamplesAndTimesNameTheirFirstPass)
{
    const FrameRate ntsc{60000, 1001};
    uint64_t total = 0;
    for (uint64_t n = 0; n < 60000; ++n) {
        // A pass gets the difference of two running totals, each rounded down. The average is
        // 48000 * 1001 / 60000 = 800.8, so shares are 800 or 801 and the rounding never adds up;
        // rounding each share by itself would let sound and picture drift apart.
        const uint64_t share = samplesBeforePass(n + 1, ntsc, sys::SongSampleRate) - samplesBeforePass(n, ntsc, sys::SongSampleRate);
        ASSERT_TRUE(share == 800 || share == 801) << n;
        total += share;
    }
    EXPECT_EQ(total, 48048000u);  // 1001 seconds of audio for 1001 seconds of video
    // The pass that first reaches a sample: the one before it falls short.
    for (const uint64_t sample : {uint64_t{0}, uint64_t{1}, uint64_t{800}, uint64_t{801}, uint64_t{48048000}}) {
        // Here passes count from 0. Pass 1 starts at sample 800, so sample 800 gives 1, while
        // sample 801 gives 2, whose start is 1601.
        const uint64_t pass = passAtOrAfterSample(sample, ntsc, sys::SongSampleRate);
        EXPECT_GE(samplesBeforePass(pass, ntsc, sys::SongSampleRate), sample) << sample;
        if (pass > 0) {
            EXPECT_LT(samplesBeforePass(pass - 1, ntsc, sys::SongSampleRate), sample) << sample;
        }
    }

    const struct {
        const char* text;
        int64_t micros;
    } times[] = {{"0", 0}, {"90", 90000000}, {"1.5", 1500000}, {"1:30", 90000000}, {"2:05.25", 125250000}};
    for (const auto& t : times) {
        // Starts at a value that none of the times has, so a parser that reports success without
        // storing a result is caught even for "0".
        int64_t micros = -1;
        EXPECT_TRUE(parseTime(t.text, micros)) << t.text;
        EXPECT_EQ(micros, t.micros) << t.text;
    }
    // With a colon, minutes must come before it and two digits of seconds below 60 after it; signs
    // and a second decimal point are refused.
    for (const char* bad : {"", "1:5", "1:60", "-1", "1.2.3", "a", "1:", ":30"}) {
        int64_t micros;
        EXPECT_FALSE(parseTime(bad, micros)) << bad;
    }
    EXPECT_EQ(passAtOrAfter(1000000, FrameRate{60, 1}), 60u);
    // One microsecond past moment 60 is enough to move on to 61: the result is rounded up, so no
    // frame from before the requested time is shown.
    EXPECT_EQ(passAtOrAfter(1000001, FrameRate{60, 1}), 61u);
    EXPECT_EQ(passAtOrAfter(1000000, ntsc), 60u);  // 59.94 moments in a second

    FrameRate rate;
    ASSERT_TRUE(parseFrameRate("29.97", rate));
    // The decimal form becomes 2997/100, not 30000/1001. Fractions are reduced, as the next case
    // shows: 120000/2002 becomes 60000/1001.
    EXPECT_EQ(rate.numerator, 2997u);
    EXPECT_EQ(rate.denominator, 100u);
    ASSERT_TRUE(parseFrameRate("120000/2002", rate));
    EXPECT_EQ(rate.numerator, 60000u);
    EXPECT_EQ(rate.denominator, 1001u);
}

TEST(RenderConvert, EnlargedYuvRepeatsEachPixelAndKeepsItsColour)
{
    // An asymmetric frame: vertical stripes of two colours, a different row pattern below.
    std::vector<uint16_t> frame(ScreenPixels);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            frame[y * ScreenWidth + x] = y < 100 ? 0xFFFF : ((x / 3 + y) % 2 ? 0xF800 : 0x001F);
    const int w1 = ScreenWidth, h1 = ScreenHeight;
    // Each chroma plane has half the width and half the height of the luma plane, so a quarter of
    // its samples, at every scale.
    std::vector<uint8_t> y1(w1 * h1), u1(w1 * h1 / 4), v1(w1 * h1 / 4);
    std::vector<uint8_t> y2(4 * w1 * h1), u2(w1 * h1), v2(w1 * h1);
    std::vector<uint8_t> y3(9 * w1 * h1), u3(9 * w1 * h1 / 4), v3(9 * w1 * h1 / 4);
    convertToYuv420(frame.data(), h1, 1, y1.data(), w1, u1.data(), w1 / 2, v1.data(), w1 / 2);
    convertToYuv420(frame.data(), h1, 2, y2.data(), 2 * w1, u2.data(), w1, v2.data(), w1);
    convertToYuv420(frame.data(), h1, 3, y3.data(), 3 * w1, u3.data(), 3 * w1 / 2, v3.data(), 3 * w1 / 2);
    for (int y = 0; y < h1; ++y)
        for (int x = 0; x < w1; ++x) {
            const uint8_t luma = y1[y * w1 + x];
            // Looks at the lower right sample of each 2x2 block, and below at the bottom middle
            // one of each 3x3 block, so a conversion that filled only the first row or column of a
            // block would fail.
            ASSERT_EQ(y2[(2 * y + 1) * 2 * w1 + 2 * x + 1], luma) << x << "," << y;
            ASSERT_EQ(y3[(3 * y + 2) * 3 * w1 + 3 * x + 1], luma) << x << "," << y;
        }
    // White in limited-range video is 235, not 255, and neutral chroma is 128.
    EXPECT_EQ(y1[0], 235);  // white
    EXPECT_EQ(u1[0], 128);
    EXPECT_EQ(v1[0], 128);
    // Scale 2: one chroma sample per pixel, pure red and blue.
    const int row = 200;
    // The U and V values here and below are those of BT.601 in limited range for pure blue and
    // pure red. At scale 2 a chroma row has 640 samples, so the frame's own coordinates index it
    // directly.
    EXPECT_EQ(u2[row * w1 + 0], 240);  // blue stripe at x 0 when (0 + 200) is even
    EXPECT_EQ(v2[row * w1 + 0], 110);
    EXPECT_EQ(u2[row * w1 + 3], 90);  // red at x 3
    EXPECT_EQ(v2[row * w1 + 3], 240);
}

// The faster scales against the plain form, on the band and on the whole
// frame: flat areas, single odd pixels and edges at every phase of the 2x2
// chroma blocks.
TEST(RenderConvert, FasterScalesGiveExactlyWhatThePlainFormGives)
{
    std::vector<uint16_t> frame(ScreenPixels);
    uint32_t noise = 12345;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            // A fixed seed and wrapping 32-bit arithmetic give the same picture on each run. The
            // generator steps for every pixel, used or not.
            noise = noise * 1103515245u + 12345u;
            // Blocks of 7 by 5 pixels have odd sides, so their edges fall on even and on odd
            // columns and rows and meet the chroma blocks in different phases.
            uint16_t p = (x / 7 + y / 5) % 3 ? 0x7BEF : 0xF800;
            if (y % 11 == 3 || x % 13 == 5)
                p = static_cast<uint16_t>(noise >> 16);
            frame[y * ScreenWidth + x] = p;
        }
    for (const int scale : {2, 3}) {
        for (const int rows : {LetterboxBandRows, ScreenHeight}) {
            const uint16_t* picture = frame.data() + (rows == LetterboxBandRows ? LetterboxBandTop * ScreenWidth : 0);
            // At scale 3 a chroma block can straddle two pixels: output columns 2 and 3 come from
            // frame columns 0 and 1. That is where a shortcut is most likely to differ from the
            // plain form.
            const int w = ScreenWidth * scale, h = rows * scale;
            std::vector<uint8_t> y(w * h), u(w * h / 4), v(w * h / 4);
            std::vector<uint8_t> py(w * h), pu(w * h / 4), pv(w * h / 4);
            convertToYuv420(picture, rows, scale, y.data(), w, u.data(), w / 2, v.data(), w / 2);
            convertToYuv420Plain(picture, rows, scale, py.data(), w, pu.data(), w / 2, pv.data(), w / 2);
            // Whole planes are compared, so a difference in a single sample fails. The test says
            // nothing about the colours being right; the fixed values in the test above do that.
            EXPECT_EQ(y, py) << "scale " << scale << ", " << rows << " rows";
            EXPECT_EQ(u, pu) << "scale " << scale << ", " << rows << " rows";
            EXPECT_EQ(v, pv) << "scale " << scale << ", " << rows << " rows";
        }
    }
}

}  // namespace
