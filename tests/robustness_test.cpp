// Hostile and damaged input: archives with broken headers, pictures the
// decoder refuses or decodes in other ways than the usual, modules that are
// no modules or of unusual shapes, and a dump that cannot be written. Each
// case says what the show prints and how it ends: where it cannot go on it
// stops before the first pass with a non-zero status, the display closed
// and the module freed; where it can, it plays to its end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "driver/images.h"
#include "platform/headless.h"
#include "render/framebuffer.h"
#include "support/archive_writer.h"
#include "support/child_show.h"
#include "support/jpeg_writer.h"
#include "support/scratch_dir.h"
#include "tools/assets/xm_writer.h"

namespace {

// ---- Test pictures in the JPEG variants other programs write --------------

enum class JpegKind { Baseline, Progressive, Arithmetic, Grey, Cmyk };

// A width x height picture: the left quarter in one colour, the rest in
// another (as inks for the CMYK kind).
std::string encodePicture(int width, int height, JpegKind kind)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 4;
            uint8_t* s = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            s[0] = static_cast<uint8_t>(left ? 200 : 16);
            s[1] = static_cast<uint8_t>(left ? 16 : 96);
            s[2] = static_cast<uint8_t>(left ? 40 : 232);
        }
    testjpeg::JpegOptions options;
    options.quality = 95;
    options.components = kind == JpegKind::Grey ? 1 : 3;
    options.cmyk = kind == JpegKind::Cmyk;
    options.progressive = kind == JpegKind::Progressive;
    options.arithmetic = kind == JpegKind::Arithmetic;
    return testjpeg::encodeRgb888(rgb.data(), width, height, options);
}

// The first occurrence of a JPEG marker (0xFF, code) in the file.
size_t markerAt(const std::string& jpeg, unsigned char code)
{
    return jpeg.find(std::string{'\xFF', static_cast<char>(code)});
}

// ---- A whole ImageBank's archive ---------------------------------------------

const std::string& bankPicture(const ShowPictureEntry& entry)
{
    static std::map<std::string, std::string> encoded;
    std::string& bytes = encoded[entry.name];
    if (bytes.empty())
        bytes = encodePicture(entry.width, entry.height, JpegKind::Baseline);
    return bytes;
}

// The archive in loading order; change may rewrite an entry's header or data.
std::string bankArchive(const std::function<std::string(const std::string& name, const std::string& data)>& entry =
                            nullptr)
{
    std::string archive;
    for (const ShowPictureEntry& e : ShowPictures)
        archive += entry ? entry(e.name, bankPicture(e)) : archiveEntry(e.name, bankPicture(e));
    return archive;
}

// ---- Whole shows in a child process -------------------------------------------

struct ShowEnd {
    ChildShowResult run;
    int presents = -1;  // presents in all, the loading screen's included
    bool displayClosed = false;
    bool moduleFreed = false;
};

// Presents made in the test process before the child was forked.
int presentsBeforeShow = 0;

// What the show leaves behind when the process ends, whichever way it ends.
void recordWhatIsLeft()
{
    FILE* behind = std::fopen("behind.txt", "w");
    if (!behind)
        return;
    std::fprintf(behind, "%d %d %d\n", headless::presentCount() - presentsBeforeShow, FrameBuffer == nullptr && DepthBuffer == nullptr,
                 headless::songDuration() == 0.0);
    std::fclose(behind);
}

// Runs the show in a child (see runChildShow) and records at its exit the
// presents, whether the display is closed and whether the module is freed.
// With the song clock each pass advances the song by a fifth of a second.
ShowEnd runShowAndLookBehind(const std::function<void()>& setup, bool songClock,
                             const std::function<void(const std::string& dir)>& prepareDir, bool withData = true)
{
    ShowEnd end;
    end.run = runChildShow(
        [&] {
            presentsBeforeShow = headless::presentCount();
            std::atexit(recordWhatIsLeft);
            if (songClock) {
                headless::useSongClock(true);
                // Once per pass; the song stands still while the pictures load.
                headless::setStatusObserver([](const sys::PlayStatus&) {
                    static std::vector<int16_t> audio(2 * 9600);
                    headless::renderSongAudio(audio.data(), 9600);
                });
            }
            if (setup)
                setup();
        },
        withData, prepareDir);
    std::ifstream behind(end.run.directory + "/behind.txt");
    int display = 0, module = 0;
    if (behind >> end.presents >> display >> module) {
        end.displayClosed = display != 0;
        end.moduleFreed = module != 0;
    }
    return end;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// ---- Archive headers -----------------------------------------------------------

struct ArchiveCase {
    const char* what;
    bool archivePresent;
    std::function<std::string(const std::string& name, const std::string& data)> entry;
    std::string archiveLine;            // in the first line on standard error, after "orvanth.dat: "
    std::vector<std::string> messages;  // each on standard error
    std::vector<std::string> found;     // pictures that must not be reported missing
};

std::vector<ArchiveCase> archiveCases()
{
    auto standard = [](const std::string& name, const std::string& data) { return archiveEntry(name, data); };
    return {
        {"no archive", false, standard, "not found in ", {"can't open fullwide.jpg\n", "can't open endlogo3.jpg\n"}, {}},
        {"empty archive", true, [](const std::string&, const std::string&) { return std::string(); },
         "holds no entries\n", {"can't open fullwide.jpg\n", "can't open image1.jpg\n", "can't open endlogo3.jpg\n"}, {}},
        {"truncated inside an entry",
         true,
         [](const std::string& name, const std::string& data) {
             // The file ends halfway through the scroller strip.
             if (name == "scroller.jpg")
                 return archiveEntry(name, data).substr(0, 17 + data.size() / 2);
             if (name == "image.jpg" || name.rfind("endlogo", 0) == 0)
                 return std::string();
             return archiveEntry(name, data);
         },
         "cut short at byte ", {"\"scroller.jpg\" claims ", "Premature end of JPEG file", "can't open image.jpg\n", "can't open endlogo1.jpg\n"},
         {"scroller.jpg", "amb_cow.jpg"}},
        {"name longer than 14 characters",
         true,
         [](const std::string& name, const std::string& data) {
             return archiveEntry(name == "main.jpg" ? "main-picture-copy.jpg" : name, data);
         },
         "\"main-picture-c\" has no size\n", {"can't open main.jpg\n", "can't open circles.jpg\n", "can't open endlogo3.jpg\n"},
         {"image5.jpg"}},
        {"size 2147483647",
         true,
         [](const std::string& name, const std::string& data) {
             return name == "image3.jpg" ? name + " 2147483647" + data : archiveEntry(name, data);
         },
         "\"image3.jpg\" claims 2147483647 bytes, ", {"can't open image4.jpg\n", "can't open endlogo3.jpg\n"},
         {"image3.jpg", "image2.jpg"}},
        {"negative size",
         true,
         [](const std::string& name, const std::string& data) {
             // Nothing is skipped: the scan goes on through the JPEG data as if it were headers.
             return name == "image3.jpg" ? name + " -" + std::to_string(data.size()) + data : archiveEntry(name, data);
         },
         "\"image3.jpg\" has a negative size (-", {"can't open image4.jpg\n"},
         {"image3.jpg"}},
        {"size of 11 digits",
         true,
         [](const std::string& name, const std::string& data) {
             // "%10ld" takes ten digits; the eleventh is taken for the first data byte.
             return name == "orvanth.jpg" ? name + " 99999999999" + data : archiveEntry(name, data);
         },
         "\"orvanth.jpg\" claims 9999999999 bytes, ", {"Not a JPEG file", "orvanth.jpg could not be decoded\n", "can't open amb_cow.jpg\n",
          "can't open endlogo3.jpg\n"},
         {"circles.jpg", "orvanth.jpg"}},
    };
}

TEST(RobustArchive, BrokenHeadersEndTheShowBeforeTheFirstPassWithStatusTwo)
{
    for (const ArchiveCase& c : archiveCases()) {
        SCOPED_TRACE(c.what);
        const ShowEnd end = runShowAndLookBehind(
            [] { playPositions({0, 2016}); }, false,
            [&](const std::string& dir) {
                if (c.archivePresent) {
                    ASSERT_TRUE(writeBytes(dir + "/orvanth.dat", bankArchive(c.entry)));
                }
            },
            false);
        EXPECT_EQ(end.run.status, 2) << end.run.errors;
        // One line about the archive, before the pictures are named.
        const std::string first = end.run.errors.substr(0, end.run.errors.find('\n') + 1);
        EXPECT_EQ(first.rfind("orvanth.dat: ", 0), 0u) << end.run.errors;
        EXPECT_TRUE(contains(first, c.archiveLine)) << c.archiveLine << " in:\n" << end.run.errors;
        EXPECT_EQ(end.run.errors.find("orvanth.dat", first.size()), std::string::npos) << end.run.errors;
        for (const std::string& message : c.messages)
            EXPECT_TRUE(contains(end.run.errors, message)) << message << " in:\n" << end.run.errors;
        for (const std::string& name : c.found)
            EXPECT_FALSE(contains(end.run.errors, "can't open " + name + "\n")) << end.run.errors;
        EXPECT_TRUE(end.displayClosed);
        EXPECT_TRUE(contains(end.run.output, "Loading music\n"));
        EXPECT_FALSE(contains(end.run.output, "frames/sec"));
    }
}

// ---- Pictures --------------------------------------------------------------------

struct PictureCase {
    const char* what;
    std::string jpeg;
    bool decodes;
    const char* message;  // on standard error ("" for none)
};

std::vector<PictureCase> pictureCases()
{
    const std::string baseline = encodePicture(37, 19, JpegKind::Baseline);
    // A lossless frame header in place of the baseline one.
    std::string lossless = baseline;
    lossless[markerAt(lossless, 0xC0) + 1] = '\xC3';
    // A Huffman table whose code counts add up to more codes than it holds.
    std::string badTable = baseline;
    const size_t table = markerAt(badTable, 0xC4);
    for (int i = 0; i < 16; ++i)
        badTable[table + 5 + i] = '\x7F';
    // Coded data with a marker in its midst that has no business there.
    std::string scrambled = baseline;
    const size_t scan = markerAt(scrambled, 0xDA);
    scrambled[scan + 40] = '\xFF';
    scrambled[scan + 41] = '\xD3';
    // A frame header that claims 60000 x 60000 pixels for the same few bytes.
    std::string huge = baseline;
    const size_t frame = markerAt(huge, 0xC0);
    for (size_t i : {frame + 5, frame + 7}) {
        huge[i] = static_cast<char>(60000 >> 8);
        huge[i + 1] = static_cast<char>(60000 & 255);
    }
    return {
        {"baseline", baseline, true, ""},
        {"progressive", encodePicture(37, 19, JpegKind::Progressive), true, ""},
        {"arithmetic-coded", encodePicture(37, 19, JpegKind::Arithmetic), true, ""},
        {"grey (one component)", encodePicture(37, 19, JpegKind::Grey), false, ""},
        {"CMYK (four components)", encodePicture(37, 19, JpegKind::Cmyk), false, "Unsupported color conversion"},
        {"lossless process", lossless, false, "Unsupported JPEG process"},
        {"bad Huffman table", badTable, false, "Bogus Huffman table definition"},
        {"scrambled coded data", scrambled, true, "Corrupt JPEG data"},
        {"cut off in the coded data", baseline.substr(0, scan + 40), true, "Premature end of JPEG file"},
        {"a size no picture of the show has", huge, false,
         "picture.jpg is 60000x60000, larger than any picture of the show (2000x480)\n"},
    };
}

TEST(RobustPictures, VariantsDecodeAndDamageIsRefusedWithTheLibrarysMessage)
{
    for (const PictureCase& c : pictureCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.jpeg.empty());
        const std::vector<uint8_t> archive = archiveBytes(archiveEntry("picture.jpg", c.jpeg));
        int width = -1;
        int height = -1;
        testing::internal::CaptureStderr();
        uint16_t* pixels = loadImage(archive.data(), archive.size(), "picture.jpg", &width, &height);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (*c.message)
            EXPECT_TRUE(contains(errors, c.message)) << errors;
        else
            EXPECT_EQ(errors, "");
        if (!c.decodes) {
            EXPECT_EQ(pixels, nullptr);
            continue;
        }
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, 37);
        EXPECT_EQ(height, 19);
        if (*c.message == '\0') {
            // Away from the edge between the colours: (200, 16, 40) and (16, 96, 232).
            const uint16_t left = pixels[9 * 37 + 2];
            const uint16_t right = pixels[9 * 37 + 30];
            EXPECT_NEAR(left >> 11, 200 >> 3, 1);
            EXPECT_NEAR((left >> 5) & 63, 16 >> 2, 2);
            EXPECT_NEAR(right >> 11, 16 >> 3, 1);
            EXPECT_NEAR(right & 31, 232 >> 3, 1);
        }
        std::free(pixels);
    }
}

TEST(RobustPictures, TheShowRunsOnProgressiveAndArithmeticPicturesAndStopsOnCmyk)
{
    struct Case {
        const char* what;
        const char* name;
        JpegKind kind;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"progressive main picture", "main.jpg", JpegKind::Progressive, 0, ""},
        {"arithmetic-coded strip", "scroller.jpg", JpegKind::Arithmetic, 0, ""},
        {"CMYK circles", "circles.jpg", JpegKind::Cmyk, 2, "circles.jpg could not be decoded\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShowEnd end = runShowAndLookBehind(
            [] { playPositions({0, 700, 1300, 1900, 2016}); }, false,
            [&](const std::string& dir) {
                ASSERT_TRUE(writeBytes(dir + "/orvanth.dat", bankArchive([&](const std::string& name,
                                                                          const std::string& data) {
                    if (name != c.name)
                        return archiveEntry(name, data);
                    for (const ShowPictureEntry& e : ShowPictures)
                        if (name == e.name)
                            return archiveEntry(name, encodePicture(e.width, e.height, c.kind));
                    return std::string();
                })));
            },
            false);
        EXPECT_EQ(end.run.status, c.status) << end.run.errors;
        EXPECT_TRUE(end.displayClosed);
        if (c.status == 0) {
            EXPECT_EQ(end.run.errors, "");
            EXPECT_TRUE(contains(end.run.output, " frames/sec\n"));
        } else {
            EXPECT_TRUE(contains(end.run.errors, c.message)) << end.run.errors;
            EXPECT_FALSE(contains(end.run.output, "frames/sec"));
        }
    }
}

// ---- Modules ---------------------------------------------------------------------

// A module of empty patterns of the given rows, one per order, at speed 1
// and 255 BPM (a row lasts 2.5/255 s).
std::vector<uint8_t> emptyModule(int rows, int orders)
{
    XmModule m;
    m.name = "shapes";
    m.channels = 2;
    m.speed = 1;
    m.bpm = 255;
    m.patterns.emplace_back(rows, 2);
    m.orders.assign(static_cast<size_t>(orders), 0);
    return writeXmModule(m);
}

std::string asText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

struct ModuleCase {
    const char* what;
    bool present;
    std::string module;
    int status;
    std::string message;  // on standard output; "@" stands for the show's folder
    std::string warning;  // on standard error (the whole of it), "@" as above
};

std::vector<ModuleCase> moduleCases()
{
    const std::string fast = asText(makeFastTestModule());
    std::string noChannels = fast;
    noChannels[68] = noChannels[69] = 0;  // the header's channel count
    const std::string here = "MIDAS error: (velkora.xm in @ (the current folder): ";
    const std::string letter = "Extended Module: this is a letter, not a song.\n";
    const std::string cutInSamples = std::to_string(fast.size() - 40);
    return {
        {"missing", false, "", 255, "MIDAS error: (velkora.xm: not found in @ (the current folder), ", ""},
        {"empty", true, "", 255, here + "an empty file, not an XM module\n", ""},
        {"not a module", true, "This is a letter, not a song.\n", 255, here + "not an XM module\n", ""},
        {"a letter that starts as a module does", true, letter, 255,
         here + "cut short: the file ends after " + std::to_string(letter.size()) + " bytes, inside its header\n", ""},
        {"truncated in its header", true, fast.substr(0, 70), 255,
         here + "cut short: the file ends after 70 bytes, inside its header\n", ""},
        {"whole, but refused by libopenmpt", true, noChannels, 255, here + "libopenmpt cannot read it: ", ""},
        {"truncated in its first pattern", true, fast.substr(0, 340), 0, " frames/sec\n",
         "(velkora.xm in @ (the current folder): cut short: the file ends after 340 bytes, inside pattern 0 of 2; "
         "the song plays without what is missing\n"},
        {"truncated in its sample data", true, fast.substr(0, fast.size() - 40), 0, " frames/sec\n",
         "(velkora.xm in @ (the current folder): cut short: the file ends after " + cutInSamples +
             " bytes, inside the samples of instrument 1 of 1; the song plays without what is missing\n"},
        {"32-row patterns", true, asText(emptyModule(32, 40)), 0, " frames/sec\n", ""},
        {"256-row patterns", true, asText(emptyModule(256, 40)), 0, " frames/sec\n", ""},
        {"ends before the end marker", true, asText(emptyModule(64, 12)), 0, " frames/sec\n", ""},
    };
}

TEST(RobustModule, BadModulesAreFatalSoundErrorsAndOddShapesPlayToTheirEnd)
{
    for (const ModuleCase& c : moduleCases()) {
        SCOPED_TRACE(c.what);
        const ShowEnd end = runShowAndLookBehind(nullptr, true, [&](const std::string& dir) {
            if (c.present) {
                ASSERT_TRUE(writeBytes(dir + "/(velkora.xm", c.module));
            }
        });
        auto inFolder = [&](std::string text) {
            for (size_t at; (at = text.find('@')) != std::string::npos;)
                text.replace(at, 1, end.run.directory);
            return text;
        };
        EXPECT_EQ(end.run.status, c.status) << end.run.output << end.run.errors;
        EXPECT_TRUE(contains(end.run.output, inFolder(c.message))) << end.run.output;
        EXPECT_EQ(end.run.errors, inFolder(c.warning));
        if (c.status == 255) {
            // Before the display: the loading screen was never shown.
            EXPECT_TRUE(contains(end.run.output, "Loading music\nMIDAS error: ")) << end.run.output;
            EXPECT_EQ(end.presents, 0);
        } else {
            EXPECT_TRUE(end.displayClosed);
            EXPECT_TRUE(end.moduleFreed);
            EXPECT_GT(end.presents, 15);  // the loading screen and at least one pass
        }
    }
}

// ---- Dumps -----------------------------------------------------------------------

TEST(RobustDump, ADumpThatCannotBeWrittenIsReportedAndTheShowGoesOn)
{
    struct Case {
        const char* what;
        std::function<bool(const std::string& dir)> prepare;  // false: the case cannot be made here
        const char* message;
    };
    const Case cases[] = {
        {"a folder of that name", [](const std::string& dir) { return mkdir((dir + "/f2.dmp").c_str(), 0755) == 0; },
         "can't write f2.dmp: Is a directory\n"},
        // The permission is no obstacle to the superuser.
        {"a read-only folder",
         [](const std::string& dir) {
             // The show's own output files exist already; only new files cannot be made.
             for (const char* name : {"stdout.txt", "stderr.txt", "behind.txt"})
                 if (!writeBytes(dir + "/" + name, ""))
                     return false;
             return chmod(dir.c_str(), 0555) == 0 && access(dir.c_str(), W_OK) != 0;
         },
         "can't write f2.dmp: Permission denied\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool prepared = false;
        const ShowEnd end = runShowAndLookBehind(
            [] {
                playPositions({0, 1, 2, 3});
                for (int key : {int('x'), int('d'), int('d'), 27})
                    headless::queueKey(key);
            },
            false, [&](const std::string& dir) { prepared = c.prepare(dir); });
        chmod(end.run.directory.c_str(), 0755);
        if (!prepared) {
            std::printf("skipped: %s cannot be made here\n", c.what);
            continue;
        }
        EXPECT_EQ(end.run.status, 0) << end.run.errors;
        EXPECT_TRUE(contains(end.run.errors, c.message)) << end.run.errors;
        EXPECT_TRUE(contains(end.run.output, " frames/sec\n"));
        EXPECT_TRUE(end.displayClosed);
    }
}

}  // namespace
