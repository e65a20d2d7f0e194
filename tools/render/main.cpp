// main.cpp - orvanth-render: the show, headless, on a clock of its own.
//
// The renderer runs the show's own driver (demoMain) on the headless
// platform, so the start-up, every scene and the shut-down are exactly the
// show's. What changes is the clock: pass n stands for the moment n / fps,
// the song is rendered offline in step with it (the position is read before
// the frame's audio is rendered), and start-up takes no time at all. Each
// presented frame is then checksummed, dumped, or handed to the exporter.
// In checksum runs a list of positions replaces the song. A clip that
// starts later starts the driver there: the show's state at that moment is
// rebuilt from the latest clean point (driver/rebuild.h) and the song moved
// to it, so that the passes before it are neither mixed nor all drawn.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "driver/archive.h"
#include "driver/demo.h"
#include "driver/texts.h"
#include "driver/dump.h"
#include "driver/timeline.h"
#include "platform/headless.h"
#include "platform/os.h"
#include "render/framebuffer.h"
#include "tools/checksums/checksum_run.h"
#include "tools/checksums/frame_crc.h"
#include "tools/render/export.h"
#include "tools/render/options.h"
#include "tools/render/progress.h"

namespace {

constexpr uint64_t SampleRate = sys::SongSampleRate;

RenderOptions options;
std::vector<uint32_t> positions;  // checksum runs: one per pass
bool songMode = false;

struct OpenDump {
    uint32_t pass;
    std::string file;
    FILE* stream;
    bool written;
};
std::vector<OpenDump> dumps;

uint64_t passes = 0;           // passes begun (the current one included)
uint32_t passPosition = 0;
bool failed = false;           // a write went wrong: stop after this pass
volatile std::sig_atomic_t interrupted = 0;

bool exporting = false;
bool showProgress = false;
uint64_t firstExported = 0;    // pass index n (moment n / fps) of the clip's first frame
uint64_t endPass = UINT64_MAX; // first pass index not run
uint64_t songEndSample = UINT64_MAX;
const char* sceneName = "";

std::vector<int16_t> audio;    // this frame's samples, interleaved stereo
std::chrono::steady_clock::time_point passesStart;
std::chrono::steady_clock::time_point passesEnd;
uint32_t lastCrc = 0;

void fail(const std::string& message)
{
    std::fprintf(stderr, "orvanth-render: %s\n", message.c_str());
}

bool readFile(const std::string& name, std::string& text)
{
    FILE* f = sys::openFile(name.c_str(), "rb");
    if (!f)
        return false;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void dumpPass(uint32_t pass, const uint16_t* frame)
{
    for (OpenDump& d : dumps) {
        if (d.pass != pass || d.written)
            continue;
        d.written = true;
        if (!writeDump(d.stream, frame)) {
            fail("cannot write " + d.file + ": " + std::strerror(errno));
            failed = true;
        }
    }
}

void onInterrupt(int)
{
    interrupted = 1;
    // A second Ctrl+C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

// The driver's console and standard-output texts (the banner, the
// frame-rate report and so on) mean nothing for an offline run; only a
// sound-system failure is passed on, to standard error, so that standard
// output carries nothing but the results.
void onDriverText(DriverText kind, const char* text)
{
    if (kind == DriverText::SoundError)
        std::fprintf(stderr, "orvanth-render: music player: %s\n", text);
}

// The first position of the timeline's end range.
uint32_t endMarkerPosition()
{
    uint32_t p = 0;
    for (const TimelineEntry* e = findTimelineEntry(p); e; e = findTimelineEntry(p)) {
        if (!e->scene)
            return p;
        p = e->upperBound;
    }
    return p;
}

// How many passes the whole show takes on the song clock: it ends in the
// pass that reaches the timeline's end marker, or after the last pass
// before the song's end. False when the file is no module (the driver then
// reports the player's own message).
bool measureShow(uint64_t& showPasses)
{
    double duration = 0, markerTime = -1;
    std::string error;
    const uint32_t marker = endMarkerPosition();
    if (!headless::probeSongFile(SongFileName, marker / 64, marker % 64, duration, markerTime, error))
        return false;
    showPasses = UINT64_MAX;
    if (duration > 0) {
        songEndSample = static_cast<uint64_t>(duration * SampleRate + 0.5);
        showPasses = passAtOrAfterSample(songEndSample, options.fps, SampleRate);
    }
    if (markerTime >= 0 && (duration <= 0 || markerTime <= duration)) {
        const uint64_t markerPasses = passAtOrAfter(static_cast<int64_t>(markerTime * 1e6), options.fps) + 1;
        if (markerPasses < showPasses)
            showPasses = markerPasses;
    }
    return true;
}

// "m:ss.sss"
std::string clockText(double seconds)
{
    const unsigned minutes = static_cast<unsigned>(seconds / 60);
    char text[32];
    std::snprintf(text, sizeof text, "%u:%06.3f", minutes, seconds - 60.0 * minutes);
    return text;
}

uint64_t expectedPasses = UINT64_MAX;  // the whole run, where the song tells

// Frames of the clip among the passes done so far.
uint64_t clipFrames(uint64_t passCount)
{
    return passCount > firstExported ? passCount - firstExported : 0;
}

// The rebuild of the clip's start, on the progress line.
void onRebuild(uint64_t drawn, uint64_t toDraw)
{
    static bool started = false;
    if (!showProgress)
        return;
    if (!started) {
        progressStart(clipFrames(expectedPasses < endPass ? expectedPasses : endPass), options.fps);
        started = true;
    }
    char label[32];
    std::snprintf(label, sizeof label, "rebuild %llu/%llu", static_cast<unsigned long long>(drawn),
                  static_cast<unsigned long long>(toDraw));
    progressUpdate(0, label);
}

// The start of a pass: the driver has just been given the position.
void onStatus(const sys::PlayStatus& status)
{
    if (passes == 0 && songMode)
        passes = firstExported;  // the driver starts at the clip's first pass
    if (passes == firstExported) {
        // Start-up is over: what the screen holds now is "pass 0".
        if (firstExported == 0)
            dumpPass(0, FrameBuffer);
        if (showProgress)
            progressStart(clipFrames(expectedPasses < endPass ? expectedPasses : endPass), options.fps);
        passesStart = std::chrono::steady_clock::now();
    }
    ++passes;
    passPosition = status.order * 64 + status.row;
}

void onPresent(const uint16_t* frame)
{
    if (passes == 0)
        return;  // the loading screen during start-up
    const uint64_t n = passes - 1;  // this pass shows the moment n / fps
    size_t count = 0;
    if (songMode) {
        const uint64_t first = samplesBeforePass(n, options.fps, SampleRate);
        count = static_cast<size_t>(samplesBeforePass(n + 1, options.fps, SampleRate) - first);
        headless::renderSongAudio(audio.data(), count);
    }
    if (options.crc)
        std::fputs(passLine(passes, passPosition, frameCrc(frame)).c_str(), stdout);
    dumpPass(static_cast<uint32_t>(passes), frame);
    if (exporting && n >= firstExported)
        exportFrame(passes, frame, audio.data(), count);

    const TimelineEntry* entry = findTimelineEntry(passPosition);
    if (entry)
        sceneName = entry->scene ? entry->scene->name : "end";

    bool stop = failed || interrupted || (exporting && exportFailed());
    if (!positions.empty() && passes >= positions.size())
        stop = true;  // the list has run out
    if (n + 1 >= endPass)
        stop = true;  // the end of the clip
    // libopenmpt mixes a short fade-out after the song's last row: the pass
    // that reaches the song's length is the video's last one.
    if (songMode && samplesBeforePass(n + 1, options.fps, SampleRate) >= songEndSample)
        stop = true;
    if (stop)
        requestShowEnd();  // the loop ends after this pass (unless it ends already)
    if (showEnding() != ShowEnding::None) {
        passesEnd = std::chrono::steady_clock::now();
        lastCrc = frameCrc(frame);
    }
    if (showProgress)
        progressUpdate(clipFrames(passes), sceneName);
}

std::string exportOutPath;

void closeExportAtExit()
{
    if (!exporting)
        return;
    exporting = false;
    std::string error;
    exportClose(error);
    if (exportFramesWritten() == 0 && !exportOutPath.empty())
        platform::removeFile(exportOutPath);
}

void discardDumps()
{
    for (OpenDump& d : dumps) {
        std::fclose(d.stream);
        platform::removeFile(d.file);
    }
    dumps.clear();
}

bool prepareDumps()
{
    for (const DumpRequest& request : options.dumps) {
        FILE* stream = sys::openFile(request.file.c_str(), "wb");
        if (!stream) {
            fail("cannot write " + request.file + ": " + std::strerror(errno));
            return false;
        }
        dumps.push_back(OpenDump{request.pass, request.file, stream, false});
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Checksums, raw frames and results go to standard output byte for byte.
    platform::binaryStandardOutput();
    // File and folder names in UTF-8, whatever the system's own form.
    std::vector<std::string> arguments = platform::programArguments(argc, argv);
    std::vector<char*> argumentPointers;
    for (std::string& argument : arguments)
        argumentPointers.push_back(&argument[0]);
    argumentPointers.push_back(nullptr);
    argv = argumentPointers.data();

    std::string error;
    if (!parseRenderOptions(argc, argv, options, error)) {
        fail(error);
        return 1;
    }
    if (options.help) {
        std::fputs(renderUsage(), stdout);
        return 0;
    }

    if (!options.positionsFile.empty()) {
        std::string text;
        if (!readFile(options.positionsFile, text)) {
            fail("cannot read " + options.positionsFile + ": " + std::strerror(errno));
            return 1;
        }
        if (!parsePositions(text, positions, error)) {
            fail(options.positionsFile + ": " + error);
            return 1;
        }
        if (positions.empty()) {
            fail(options.positionsFile + ": no positions in the file");
            return 1;
        }
    }
    songMode = positions.empty();

    if (!options.dataDir.empty()) {
        std::error_code unusable;
        if (!std::filesystem::is_directory(std::filesystem::u8path(options.dataDir), unusable)) {
            fail("cannot use the data directory " + options.dataDir + ": " +
                 (unusable ? unusable.message() : std::string(std::strerror(ENOTDIR))));
            return 1;
        }
        sys::setDataDirectory(options.dataDir.c_str());
    }
    // Without --data the reason names every place looked in.
    const std::string dataPlace = options.dataDir.empty() ? std::string() : " in " + options.dataDir;
    if (songMode) {
        std::vector<uint8_t> song;
        if (!sys::readDataFile(SongFileName, song, &error)) {
            fail(std::string("cannot open the song \"") + SongFileName + "\"" + dataPlace + ": " + error +
                 " (--data DIR names the data directory)");
            return 1;
        }
    }

    // The clip is checked against the show before anything is written or run.
    if (options.endMicros >= 0)
        endPass = passAtOrAfter(options.endMicros, options.fps);
    firstExported = passAtOrAfter(options.startMicros, options.fps);
    if (endPass <= firstExported) {
        fail("--start and --end leave no frame between them at " + std::to_string(options.fps.numerator) +
             (options.fps.denominator == 1 ? "" : "/" + std::to_string(options.fps.denominator)) +
             " frames a second");
        return 1;
    }
    if (songMode && measureShow(expectedPasses) && options.startMicros > 0 && firstExported >= expectedPasses) {
        const double length = static_cast<double>(expectedPasses) * static_cast<double>(options.fps.denominator) /
                              static_cast<double>(options.fps.numerator);
        fail("--start " + clockText(static_cast<double>(options.startMicros) * 1e-6) +
             " is at or after the end of the show, which lasts " + clockText(length) +
             " at this frame rate: nothing to export");
        return 1;
    }

    if (!prepareDumps())
        return 1;
    exporting = !options.out.empty() || !options.framesDir.empty() || !options.raw.empty();
    showProgress = exporting && !options.quiet;
    if (exporting) {
        ExportSettings settings;
        settings.videoFile = options.out;
        settings.video = videoLook(options);
        settings.rawFile = options.raw;
        settings.raw = rawView(options);
        settings.every = options.every;
        settings.pictures = picturesLook(options);
        settings.fps = options.fps;
        settings.crf = options.crf;
        settings.preset = options.preset;
        settings.framesDir = options.framesDir;
        if (!options.framesDir.empty()) {
            std::error_code made;
            std::filesystem::create_directory(std::filesystem::u8path(options.framesDir), made);
            if (made) {
                fail("cannot create " + options.framesDir + ": " + made.message());
                discardDumps();
                return 1;
            }
            if (!platform::folderIsWritable(options.framesDir)) {
                fail("cannot write into " + options.framesDir + ": " + std::strerror(errno));
                discardDumps();
                return 1;
            }
        }
        if (!exportOpen(settings, error)) {
            fail(error);
            discardDumps();
            return 1;
        }
        exportOutPath = options.out;
        // A fatal sound error ends the program from inside the driver: the
        // encoders are still stopped and the files closed.
        std::atexit(closeExportAtExit);
    }

    setDriverTextSink(onDriverText);
    headless::setStatusObserver(onStatus);
    headless::setPresentHook(onPresent);
    if (songMode) {
        headless::useSongClock(true);
        audio.resize(static_cast<size_t>(2 * (samplesBeforePass(1, options.fps, SampleRate) + 1)));
    } else {
        headless::setStatusSource([](sys::PlayStatus& status) {
            if (passes >= positions.size())
                return false;
            const uint32_t p = positions[passes];
            status.order = p / 64;
            status.row = p % 64;
            return true;
        });
    }
    std::signal(SIGINT, onInterrupt);

    // The renderer's own clock, from the clip's first pass.
    startShowAt(songMode ? firstExported : 0, options.fps.numerator, options.fps.denominator, onRebuild);
    char* driverArgs[] = {argv[0], nullptr};
    const int status = demoMain(1, driverArgs);

    if (showProgress && passes > 0)
        progressFinish(clipFrames(passes), sceneName);
    if (exporting) {
        exporting = false;
        const bool ok = exportClose(error);
        const uint64_t written = exportFramesWritten();
        if (!ok) {
            fail(error);
            failed = true;
        } else if (!options.out.empty() && written == 0) {
            platform::removeFile(options.out);
        }
        if (!options.quiet && !options.out.empty() && written > 0) {
            const double seconds = static_cast<double>(written) * static_cast<double>(options.fps.denominator) /
                                   static_cast<double>(options.fps.numerator);
            std::fprintf(stderr, "orvanth-render: %s%s: %llu frames, %.3f s\n", interrupted ? "interrupted; " : "",
                         options.out.c_str(), static_cast<unsigned long long>(written), seconds);
        }
    }

    for (OpenDump& d : dumps) {
        if (!d.written) {
            std::fclose(d.stream);
            platform::removeFile(d.file);
            fail("pass " + std::to_string(d.pass) + " never ran (" + std::to_string(passes) +
                 " passes): " + d.file + " not written");
            failed = true;
        }
    }
    if (status == 2) {
        fail(std::string("the show's pictures could not be loaded from \"") + ArchiveFileName + "\"" + dataPlace);
        return 2;
    }
    if (status != 0)
        return status;

    if (options.crc) {
        std::fputs(endLine(showEnding() == ShowEnding::EndMarker, passes).c_str(), stdout);
    } else if (options.bench) {
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(passesEnd - passesStart).count();
        std::printf("passes %llu ms %lld crc %s\n", static_cast<unsigned long long>(passes), ms,
                    crcHex(lastCrc).c_str());
    }
    if (interrupted)
        return 130;
    return failed ? 1 : 0;
}
