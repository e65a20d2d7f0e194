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
//
// A run goes through four phases, top to bottom in main: the options (the
// command line read), the plan (the positions or the song, the data, the
// clip's range of passes, the dumps and the outputs opened), the run (the
// driver's passes, each looked at as it is presented) and the finish (the
// outputs closed, what was not done reported, the last line). Everything a
// run knows is one RenderRun, handed from phase to phase.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "driver/archive.h"
#include "driver/demo.h"
#include "driver/dump.h"
#include "driver/texts.h"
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

// Set by Ctrl+C. A signal handler may touch nothing but such a flag, so
// this one value lives outside the run.
volatile std::sig_atomic_t interrupted = 0;

struct OpenDump {
    uint32_t pass;
    std::string file;
    FILE* stream;
    bool written;
};

struct RenderRun {
    // The options.
    std::string program;  // the name the driver is started with
    RenderOptions options;

    // The plan.
    std::vector<uint32_t> positions;  // checksum runs: one per pass; empty: the song clock
    bool songMode = false;
    std::string dataPlace;                 // " in DIR" when --data names the data, for messages
    uint64_t firstExported = 0;            // pass index n (moment n / fps) of the clip's first frame
    uint64_t endPass = UINT64_MAX;         // first pass index not run
    uint64_t expectedPasses = UINT64_MAX;  // the whole run, where the song tells
    uint64_t songEndSample = UINT64_MAX;
    std::vector<OpenDump> dumps;
    bool exporting = false;
    bool showProgress = false;

    // The run.
    uint64_t passes = 0;  // passes begun (the current one included)
    uint32_t passPosition = 0;
    bool failed = false;  // a write went wrong: stop after this pass
    const char* sceneName = "";
    std::vector<int16_t> audio;  // this frame's samples, interleaved stereo
    std::chrono::steady_clock::time_point passesStart;
    std::chrono::steady_clock::time_point passesEnd;
    uint32_t lastCrc = 0;
    int showStatus = 0;  // demoMain's
};

void fail(const std::string& message)
{
    std::fprintf(stderr, "orvanth-render: %s\n", message.c_str());
}

// ---- Options ------------------------------------------------------------------

// The command line in UTF-8, whatever the system's own form, read into the
// run's options. False with the message given.
bool readOptions(int argc, char** argv, RenderRun& run)
{
    std::vector<std::string> arguments = platform::programArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    run.program = arguments.empty() ? std::string("orvanth-render") : arguments[0];
    std::string error;
    if (!parseRenderOptions(static_cast<int>(arguments.size()), pointers.data(), run.options, error)) {
        fail(error);
        return false;
    }
    return true;
}

// ---- Plan ---------------------------------------------------------------------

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

// The positions of a checksum run, when a file is given; without one the
// run takes the song's clock.
bool planPositions(RenderRun& run)
{
    const std::string& file = run.options.positionsFile;
    if (!file.empty()) {
        std::string text, error;
        if (!readFile(file, text)) {
            fail("cannot read " + file + ": " + std::strerror(errno));
            return false;
        }
        if (!parsePositions(text, run.positions, error)) {
            fail(file + ": " + error);
            return false;
        }
        if (run.positions.empty()) {
            fail(file + ": no positions in the file");
            return false;
        }
    }
    run.songMode = run.positions.empty();
    return true;
}

// The data directory, when given, and the song there, when the run plays it.
bool planData(RenderRun& run)
{
    const std::string& dataDir = run.options.dataDir;
    if (!dataDir.empty()) {
        std::error_code unusable;
        if (!std::filesystem::is_directory(std::filesystem::u8path(dataDir), unusable)) {
            fail("cannot use the data directory " + dataDir + ": " +
                 (unusable ? unusable.message() : std::string(std::strerror(ENOTDIR))));
            return false;
        }
        sys::setDataDirectory(dataDir.c_str());
    }
    // Without --data the reason names every place looked in.
    run.dataPlace = dataDir.empty() ? std::string() : " in " + dataDir;
    if (run.songMode) {
        std::vector<uint8_t> song;
        std::string error;
        if (!sys::readDataFile(SongFileName, song, &error)) {
            fail(std::string("cannot open the song \"") + SongFileName + "\"" + run.dataPlace + ": " + error +
                 " (--data DIR names the data directory)");
            return false;
        }
    }
    return true;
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
bool measureShow(RenderRun& run)
{
    double duration = 0, markerTime = -1;
    std::string error;
    const uint32_t marker = endMarkerPosition();
    if (!headless::probeSongFile(SongFileName, marker / 64, marker % 64, duration, markerTime, error))
        return false;
    const FrameRate& fps = run.options.fps;
    run.expectedPasses = UINT64_MAX;
    if (duration > 0) {
        run.songEndSample = static_cast<uint64_t>(duration * SampleRate + 0.5);
        run.expectedPasses = passAtOrAfterSample(run.songEndSample, fps, SampleRate);
    }
    if (markerTime >= 0 && (duration <= 0 || markerTime <= duration)) {
        const uint64_t markerPasses = passAtOrAfter(static_cast<int64_t>(markerTime * 1e6), fps) + 1;
        if (markerPasses < run.expectedPasses)
            run.expectedPasses = markerPasses;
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

// The clip's passes, checked against the show before anything is written or run.
bool planClip(RenderRun& run)
{
    const RenderOptions& o = run.options;
    if (o.endMicros >= 0)
        run.endPass = passAtOrAfter(o.endMicros, o.fps);
    run.firstExported = passAtOrAfter(o.startMicros, o.fps);
    if (run.endPass <= run.firstExported) {
        fail("--start and --end leave no frame between them at " + std::to_string(o.fps.numerator) +
             (o.fps.denominator == 1 ? "" : "/" + std::to_string(o.fps.denominator)) + " frames a second");
        return false;
    }
    if (run.songMode && measureShow(run) && o.startMicros > 0 && run.firstExported >= run.expectedPasses) {
        const double length = static_cast<double>(run.expectedPasses) * static_cast<double>(o.fps.denominator) /
                              static_cast<double>(o.fps.numerator);
        fail("--start " + clockText(static_cast<double>(o.startMicros) * 1e-6) +
             " is at or after the end of the show, which lasts " + clockText(length) +
             " at this frame rate: nothing to export");
        return false;
    }
    return true;
}

void discardDumps(RenderRun& run)
{
    for (OpenDump& d : run.dumps) {
        std::fclose(d.stream);
        platform::removeFile(d.file);
    }
    run.dumps.clear();
}

bool planDumps(RenderRun& run)
{
    for (const DumpRequest& request : run.options.dumps) {
        FILE* stream = sys::openFile(request.file.c_str(), "wb");
        if (!stream) {
            fail("cannot write " + request.file + ": " + std::strerror(errno));
            return false;
        }
        run.dumps.push_back(OpenDump{request.pass, request.file, stream, false});
    }
    return true;
}

bool makeFramesFolder(const std::string& folder)
{
    std::error_code made;
    std::filesystem::create_directory(std::filesystem::u8path(folder), made);
    if (made) {
        fail("cannot create " + folder + ": " + made.message());
        return false;
    }
    if (!platform::folderIsWritable(folder)) {
        fail("cannot write into " + folder + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// The video, the pictures and the raw frames, opened before the first pass.
bool planOutputs(RenderRun& run)
{
    const RenderOptions& o = run.options;
    run.exporting = !o.out.empty() || !o.framesDir.empty() || !o.raw.empty();
    run.showProgress = run.exporting && !o.quiet;
    if (!run.exporting)
        return true;
    ExportSettings settings;
    settings.videoFile = o.out;
    settings.video = videoLook(o);
    settings.rawFile = o.raw;
    settings.raw = rawView(o);
    settings.every = o.every;
    settings.pictures = picturesLook(o);
    settings.fps = o.fps;
    settings.crf = o.crf;
    settings.preset = o.preset;
    settings.framesDir = o.framesDir;
    std::string error;
    if (!o.framesDir.empty() && !makeFramesFolder(o.framesDir)) {
        discardDumps(run);
        return false;
    }
    if (!exportOpen(settings, error)) {
        fail(error);
        discardDumps(run);
        return false;
    }
    return true;
}

bool plan(RenderRun& run)
{
    return planPositions(run) && planData(run) && planClip(run) && planDumps(run) && planOutputs(run);
}

// ---- Run ----------------------------------------------------------------------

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

// Frames of the clip among the passes done so far.
uint64_t clipFrames(const RenderRun& run, uint64_t passCount)
{
    return passCount > run.firstExported ? passCount - run.firstExported : 0;
}

void dumpPass(RenderRun& run, uint32_t pass, const uint16_t* frame)
{
    for (OpenDump& d : run.dumps) {
        if (d.pass != pass || d.written)
            continue;
        d.written = true;
        if (!writeDump(d.stream, frame)) {
            fail("cannot write " + d.file + ": " + std::strerror(errno));
            run.failed = true;
        }
    }
}

// The clip's frames expected, for the progress line.
uint64_t expectedClipFrames(const RenderRun& run)
{
    return clipFrames(run, run.expectedPasses < run.endPass ? run.expectedPasses : run.endPass);
}

// The rebuild of the clip's start, on the progress line.
void onRebuild(uint64_t drawn, uint64_t toDraw)
{
    char label[32];
    std::snprintf(label, sizeof label, "rebuild %llu/%llu", static_cast<unsigned long long>(drawn),
                  static_cast<unsigned long long>(toDraw));
    progressUpdate(0, label);
}

// The start of a pass: the driver has just been given the position.
void onStatus(RenderRun& run, const sys::PlayStatus& status)
{
    if (run.passes == 0 && run.songMode)
        run.passes = run.firstExported;  // the driver starts at the clip's first pass
    if (run.passes == run.firstExported) {
        // Start-up is over: what the screen holds now is "pass 0".
        if (run.firstExported == 0)
            dumpPass(run, 0, FrameBuffer);
        if (run.showProgress)
            progressStart(expectedClipFrames(run), run.options.fps);
        run.passesStart = std::chrono::steady_clock::now();
    }
    ++run.passes;
    run.passPosition = status.order * 64 + status.row;
}

// Whether the run ends after pass n (the moment n / fps).
bool lastPass(const RenderRun& run, uint64_t n)
{
    if (run.failed || interrupted || (run.exporting && exportFailed()))
        return true;
    if (!run.positions.empty() && run.passes >= run.positions.size())
        return true;  // the list has run out
    if (n + 1 >= run.endPass)
        return true;  // the end of the clip
    // libopenmpt mixes a short fade-out after the song's last row: the pass
    // that reaches the song's length is the video's last one.
    return run.songMode && samplesBeforePass(n + 1, run.options.fps, SampleRate) >= run.songEndSample;
}

void onPresent(RenderRun& run, const uint16_t* frame)
{
    if (run.passes == 0)
        return;  // the loading screen during start-up
    // This pass shows the moment n / fps.
    const uint64_t n = run.passes - 1;
    const FrameRate& fps = run.options.fps;
    size_t count = 0;
    if (run.songMode) {
        const uint64_t first = samplesBeforePass(n, fps, SampleRate);
        count = static_cast<size_t>(samplesBeforePass(n + 1, fps, SampleRate) - first);
        headless::renderSongAudio(run.audio.data(), count);
    }
    if (run.options.crc)
        std::fputs(passLine(run.passes, run.passPosition, frameCrc(frame)).c_str(), stdout);
    dumpPass(run, static_cast<uint32_t>(run.passes), frame);
    if (run.exporting && n >= run.firstExported)
        exportFrame(run.passes, frame, run.audio.data(), count);

    const TimelineEntry* entry = findTimelineEntry(run.passPosition);
    if (entry)
        run.sceneName = entry->scene ? entry->scene->name : "end";
    if (lastPass(run, n))
        requestShowEnd();  // the loop ends after this pass (unless it ends already)
    if (showEnding() != ShowEnding::None) {
        run.passesEnd = std::chrono::steady_clock::now();
        run.lastCrc = frameCrc(frame);
    }
    if (run.showProgress)
        progressUpdate(clipFrames(run, run.passes), run.sceneName);
}

void runShow(RenderRun& run)
{
    setDriverTextSink(onDriverText);
    headless::setStatusObserver([&run](const sys::PlayStatus& status) { onStatus(run, status); });
    headless::setPresentHook([&run](const uint16_t* frame) { onPresent(run, frame); });
    if (run.songMode) {
        headless::useSongClock(true);
        run.audio.resize(static_cast<size_t>(2 * (samplesBeforePass(1, run.options.fps, SampleRate) + 1)));
    } else {
        headless::setStatusSource([&run](sys::PlayStatus& status) {
            if (run.passes >= run.positions.size())
                return false;
            const uint32_t p = run.positions[run.passes];
            status.order = p / 64;
            status.row = p % 64;
            return true;
        });
    }
    std::signal(SIGINT, onInterrupt);

    // The renderer's own clock, from the clip's first pass; the progress
    // line shows the rebuild of the state there.
    const FrameRate& fps = run.options.fps;
    if (run.showProgress)
        progressStart(expectedClipFrames(run), fps);
    startShowAt(run.songMode ? run.firstExported : 0, fps.numerator, fps.denominator,
                run.showProgress ? onRebuild : nullptr);
    char* driverArgs[] = {&run.program[0], nullptr};
    run.showStatus = demoMain(1, driverArgs);
}

// ---- Finish -------------------------------------------------------------------

void closeOutputs(RenderRun& run)
{
    if (run.showProgress && run.passes > 0)
        progressFinish(clipFrames(run, run.passes), run.sceneName);
    if (!run.exporting)
        return;
    const RenderOptions& o = run.options;
    std::string error;
    const bool ok = exportClose(error);
    const uint64_t written = exportFramesWritten();
    if (!ok) {
        fail(error);
        run.failed = true;
    } else if (!o.out.empty() && written == 0) {
        platform::removeFile(o.out);
    }
    if (!o.quiet && !o.out.empty() && written > 0) {
        const double seconds = static_cast<double>(written) * static_cast<double>(o.fps.denominator) /
                               static_cast<double>(o.fps.numerator);
        std::fprintf(stderr, "orvanth-render: %s%s: %llu frames, %.3f s\n", interrupted ? "interrupted; " : "",
                     o.out.c_str(), static_cast<unsigned long long>(written), seconds);
    }
}

// A dump of a pass that never ran is removed and reported.
void closeDumps(RenderRun& run)
{
    for (OpenDump& d : run.dumps) {
        if (!d.written) {
            std::fclose(d.stream);
            platform::removeFile(d.file);
            fail("pass " + std::to_string(d.pass) + " never ran (" + std::to_string(run.passes) +
                 " passes): " + d.file + " not written");
            run.failed = true;
        }
    }
}

// The exit status, after the run's last line.
int finish(RenderRun& run)
{
    closeOutputs(run);
    closeDumps(run);
    if (run.showStatus == 2) {
        fail(std::string("the show's pictures could not be loaded from \"") + ArchiveFileName + "\"" +
             run.dataPlace);
        return 2;
    }
    if (run.showStatus != 0)
        return run.showStatus;

    if (run.options.crc) {
        std::fputs(endLine(showEnding() == ShowEnding::EndMarker, run.passes).c_str(), stdout);
    } else if (run.options.bench) {
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(run.passesEnd - run.passesStart).count();
        std::printf("passes %llu ms %lld crc %s\n", static_cast<unsigned long long>(run.passes), ms,
                    crcHex(run.lastCrc).c_str());
    }
    if (interrupted)
        return 130;
    return run.failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Checksums, raw frames and results go to standard output byte for byte.
    platform::binaryStandardOutput();
    RenderRun run;
    if (!readOptions(argc, argv, run))
        return 1;
    if (run.options.help) {
        std::fputs(renderUsage(), stdout);
        return 0;
    }
    if (!plan(run))
        return 1;
    runShow(run);
    return finish(run);
}
