// demo.cpp - the show's spine.
//
// main: console banner, sound set-up, the module, the display, the pictures,
// the scene tables, then one pass per frame: ask the player where the song
// is, let the SceneTimeline draw, show the frame, take at most one key. The
// music is the clock: the scene follows the song's order and row, while the
// animation inside a scene advances once per pass. Shut-down runs in a fixed
// order and ends with the average frame rate.
//
// The show can also be watched like a video: Space pauses and resumes
// (music and picture stop together), the arrows go 5 s back and forward,
// Page Up and Page Down to the chapters, Home to the start, 0-9 to a tenth
// of the show. A move rebuilds the moment exactly (driver/rebuild.h) and
// moves the song there; for 2 s after it, and all through a pause, the
// display shows where the show stands. The frame rate counts only the
// time played.
#include "driver/demo.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/controls.h"
#include "driver/dump.h"
#include "driver/images.h"
#include "driver/rebuild.h"
#include "driver/scene_table.h"
#include "driver/texts.h"
#include "driver/timeline.h"
#include "driver/usage.h"
#include "render/framebuffer.h"

int32_t QuitFlag = 0;
sys::MusicModule* MusicModule = nullptr;

namespace {

ShowEnding ending = ShowEnding::None;

struct StartRequest {
    bool given = false;
    uint64_t pass = 0;
    uint64_t rateNumerator = LivePassRate;
    uint64_t rateDenominator = 1;
    RebuildProgress progress = nullptr;
} startRequest;

const char BannerLine[] = "                    a real-time show in sixteen-bit colour        Orvanth";
const char CreditLine[] = "Orvanth - code, pictures and music made by the Orvanth developers";

void writeCreditLine()
{
    driverText(DriverText::Console, CreditLine);
    driverText(DriverText::Console, "\r\n\n");
}

}  // namespace

void endShow(ShowEnding reason)
{
    if (!QuitFlag)
        ending = reason;
    QuitFlag = 1;
}

ShowEnding showEnding()
{
    return QuitFlag ? ending : ShowEnding::None;
}

void requestShowEnd()
{
    endShow(ShowEnding::Request);
}

void startShowAt(uint64_t pass, uint64_t rateNumerator, uint64_t rateDenominator,
                 void (*progress)(uint64_t drawn, uint64_t toDraw))
{
    startRequest = StartRequest{true, pass, rateNumerator, rateDenominator, progress};
}

void printWithDots(const char* text, int count)
{
    driverText(DriverText::Console, text);
    for (int i = 0; i < count; ++i) {
        driverText(DriverText::Console, ".");
        sys::pauseMillis(100);
    }
    driverText(DriverText::Console, "done\r\n");
}

void fatalSoundError()
{
    sys::textMode();
    driverText(DriverText::SoundError, sys::musicErrorMessage(sys::musicLastError()));
    sys::musicClose();
    std::exit(255);
}

// The display's pixel array is the FrameBuffer, and shows the letterbox band.
static_assert(sys::DisplayWidth == ScreenWidth && sys::DisplayHeight == ScreenHeight,
              "the display is the size of the FrameBuffer");
static_assert(sys::DisplayBandTop == LetterboxBandTop && sys::DisplayBandRows == LetterboxBandRows,
              "the display's band view is the letterbox band");

bool openDisplay()
{
    uint16_t* pixels = sys::displayOpen();
    if (!pixels) {
        sys::displayClose();
        return false;
    }
    FrameBuffer = pixels;
    DepthBuffer = static_cast<int16_t*>(std::calloc(ScreenPixels, sizeof(int16_t)));
    forgetDepthBufferContents();
    if (!DepthBuffer) {
        sys::displayClose();
        FrameBuffer = nullptr;
        return false;
    }
    ColourOrange = 0xFCC1;
    ColourBlue = 0x8DFF;
    ColourWhite = 0xFFFF;
    return true;
}

void closeDisplay()
{
    std::free(DepthBuffer);
    DepthBuffer = nullptr;
    sys::displayClose();
    FrameBuffer = nullptr;
}

void initScenes()
{
    for (const Scene& scene : SceneTable)
        if (scene.init)
            scene.init();
}

void releaseScenes()
{
    for (const Scene& scene : SceneTable)
        if (scene.release)
            scene.release();
}

double frameRate(uint32_t frameCount, uint32_t elapsedMs)
{
    // The factor is the single-precision 0.001 widened to double.
    const double seconds = static_cast<double>(elapsedMs) * static_cast<double>(0.001f);
    if (seconds == 0.0)
        return 0.0;
    return static_cast<double>(frameCount) / seconds;
}

int demoMain(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // --help and --version are answered; any other argument only counts.
    if (argc > 1 && printHelpOrVersion(argv[1]))
        return 0;

    driverText(DriverText::Console, "\r\n\n");
    driverText(DriverText::Console, BannerLine);
    driverText(DriverText::Console, "\r\n\n");
    printWithDots("\nUse /blergh if soundcard-autodetect doesn't work!", 20);
    driverText(DriverText::Console, "\n\n");

    sys::musicStartup();
    bool soundChosen = argc <= 1 && sys::musicDetect();
    if (!soundChosen && argc <= 1 && !sys::inputIsTerminal()) {
        // Started from a desktop menu there is no terminal, and nobody could
        // answer the dialogue: the show plays on without sound. An argument
        // still asks, wherever the answer comes from.
        sys::musicChooseSilent();
        driverText(DriverText::Output, "No sound device was found and there is no terminal to ask on: "
                                       "the music plays on the silent device, without sound\n");
        soundChosen = true;
    }
    if (!soundChosen && !sys::musicConfigure()) {
        if (sys::musicLastError() != 0)
            fatalSoundError();
        driverText(DriverText::Console, "MIDAS::User exit!\r\n\n");
        writeCreditLine();
        return 1;
    }

    driverText(DriverText::Console, "Initializing MIDAS Digital Audio System\r\n");
    if (!sys::musicInit())
        fatalSoundError();
    driverText(DriverText::Output, "Loading music\n");
    MusicModule = sys::musicLoadModule(SongFileName);
    if (!MusicModule)
        fatalSoundError();

    if (!openDisplay()) {
        // Not a success: scripts decide their fallback from the status.
        driverText(DriverText::Console, "Vesa VBE initialization error...\r\n");
        // Why, and what does without a display.
        const std::string cause = sys::displayOpenFailure();
        const std::string hint = "No display" + (cause.empty() ? std::string(" could be opened") : ": " + cause) +
                                 "; orvanth-render --out show.mp4 renders the show to a video instead\r\n";
        driverText(DriverText::Console, hint.c_str());
        sys::musicClose();
        return sys::NoDisplayStatus;
    }
    if (!sys::musicPlayModule(MusicModule, 0))
        fatalSoundError();

    loadImageBank();
    if (!checkImageBank()) {
        // The scenes read their pictures at fixed sizes: without them the
        // show cannot run. End cleanly before the first pass.
        closeDisplay();
        releaseImageBank();
        sys::musicStopModule(MusicModule);
        sys::musicFreeModule(MusicModule);
        sys::musicClose();
        return 2;
    }

    initScenes();

    // Where the song stands at every pass, for the moves through the show
    // (a song that cannot be looked into plays on without them).
    if (startRequest.given) {
        if (startRequest.pass > 0 &&
            prepareRebuild(MusicModule, startRequest.rateNumerator, startRequest.rateDenominator)) {
            rebuildShowAt(startRequest.pass, startRequest.progress);
            if (!sys::musicSeek(passSample(startRequest.pass)))
                fatalSoundError();
        }
    } else {
        prepareRebuild(MusicModule);
    }
    controlsStart();

    const uint32_t startTime = sys::clockMillis();
    uint32_t frameCount = 0;
    while (!QuitFlag) {
        if (!showPaused()) {
            sys::PlayStatus status{};
            if (!sys::musicGetPlayStatus(&status))
                fatalSoundError();
            if (dispatchScene(status.order * 64 + status.row) == TimelineStep::EndMarker)
                endShow(ShowEnding::EndMarker);
            // A song that stops by itself before the timeline's end marker would
            // leave the show frozen on its last position: end it as the marker does.
            if (sys::musicSongEnded())
                endShow(ShowEnding::SongEnded);
            ++frameCount;
        }
        controlsBeforePresent();
        sys::displayPresent();
        if (showPaused() && !sys::keyWaiting())
            sys::pauseMillis(10);  // nothing moves: no need to spin
        if (sys::keyWaiting()) {
            const int key = sys::readKey();
            if (key == 27) {
                endShow(ShowEnding::Esc);
            } else if (controlKey(key)) {
                // moved, paused or resumed
            } else if (key == 'd') {
                char dumpName[32];
                std::snprintf(dumpName, sizeof dumpName, "f%u.raw", static_cast<unsigned>(frameCount));
                dumpScreen(dumpName);
            }
        }
    }
    // Only the time played counts.
    const uint32_t endTime = sys::clockMillis() - pausedMillis();
    if (showPaused())
        setShowPaused(false);
    forgetRebuild();

    closeDisplay();
    releaseImageBank();
    releaseScenes();
    if (!sys::musicStopModule(MusicModule))
        fatalSoundError();
    if (!sys::musicFreeModule(MusicModule))
        fatalSoundError();
    MusicModule = nullptr;
    if (!sys::musicClose())
        fatalSoundError();

    char line[64];
    std::snprintf(line, sizeof line, "Orvanth at %7.4lf frames/sec\n", frameRate(frameCount, endTime - startTime));
    driverText(DriverText::Output, line);
    writeCreditLine();
    return 0;
}
