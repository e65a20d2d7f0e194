// web_check.cpp - the page's check mode: SDL's display, positions for music.
#include <SDL.h>
#include <emscripten.h>

#include <chrono>

#include "platform/common_music.h"
#include "platform/common_system.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/web_check.h"

namespace {

std::function<bool(sys::PlayStatus&)> statusSource;
std::function<void(const uint16_t*)> presentHook;
std::function<bool()> showTest;
bool playing = false;
bool holdRequested = false;

struct DummyModule {};
// Its address serves as a non-null handle: musicPlayModule only tests for null, and nothing here
// reads through the pointer.
DummyModule dummyModule;

auto lastShown = std::chrono::steady_clock::now();
constexpr auto ShowEvery = std::chrono::milliseconds(50);
bool showing = false;  // the frame being presented reaches the canvas

EM_JS(void, tellPageFrameShown, (), {
    if (Module.orvanthFramePresented)
        Module.orvanthFramePresented();
});

// Asyncify suspends the C++ stack here until the page calls orvanthRelease. That function is
// installed before orvanthHeld runs, so the page may release from inside orvanthHeld. It clears
// itself first, so one hold cannot be resumed twice.
EM_JS(void, waitForRelease, (), {
    Asyncify.handleSleep(function(wakeUp) {
        Module.orvanthRelease = function() {
            Module.orvanthRelease = null;
            try {
                wakeUp();
            } catch (e) {
                // The resumed program runs inside wakeUp, so Emscripten's own exit and unwind
                // signals can surface here; they are normal control flow, and other exceptions go
                // on to the page.
                if (!(e instanceof ExitStatus) && e !== 'unwind')
                    throw e;
            }
        };
        if (Module.orvanthHeld)
            Module.orvanthHeld();
    });
});

// The check's standard output is its results: the driver's texts are
// dropped, chosen before main runs.
struct QuietText {
    QuietText()
    {
        platform::setConsoleStream(nullptr);
        platform::setOutputStream(nullptr);
    }
};
const QuietText quietText;

}  // namespace

namespace webcheck {

void setStatusSource(std::function<bool(sys::PlayStatus&)> source) { statusSource = std::move(source); }
void setPresentHook(std::function<void(const uint16_t*)> hook) { presentHook = std::move(hook); }
void setShowTest(std::function<bool()> test) { showTest = std::move(test); }

void holdAfterPresent()
{
    // Only sets a flag; hostFramePresented does the waiting once the present hook has returned.
    holdRequested = true;
}

}  // namespace webcheck

namespace sys {

MusicModule* musicLoadModule(const char*) { return reinterpret_cast<MusicModule*>(&dummyModule); }

bool musicPlayModule(MusicModule* module, int)
{
    if (!module) {
        platform::setMusicError(platform::MusicErrorState, "no module to play");
        return false;
    }
    playing = true;
    return true;
}

bool musicGetPlayStatus(PlayStatus* status)
{
    *status = PlayStatus{};
    // While stopped, or with no source set, the call succeeds with the zeroed status.
    if (playing && statusSource && !statusSource(*status)) {
        platform::setMusicError(platform::MusicErrorState, "play status unavailable");
        return false;
    }
    return true;
}

bool musicSongEnded() { return false; }

bool musicStopModule(MusicModule*)
{
    playing = false;
    return true;
}

bool musicFreeModule(MusicModule*) { return true; }
// The positions come from the list: there is no song to look into or move.
bool musicPositionsAt(MusicModule*, const uint64_t*, size_t, PlayStatus*) { return false; }
uint64_t musicPlaySample() { return 0; }
bool musicSeek(uint64_t) { return true; }
bool musicPause(bool) { return true; }

void pauseMillis(int) {}
bool inputIsTerminal() { return false; }

}  // namespace sys

namespace platform {

void hostShowState(const sys::DisplayOverlay&) {}

bool hostDrawsOverlay()
{
    return false;
}

int hostWindowScale()
{
    return 1;  // the page enlarges the canvas
}

bool hostShowsFrame()
{
    // The time test comes first: 60 ms after the last shown frame this is true without calling
    // showTest, while at 30 ms showTest decides.
    showing = std::chrono::steady_clock::now() - lastShown >= ShowEvery || (showTest && showTest());
    return showing;
}

bool hostFramePresented(const uint16_t* frame)
{
    // Runs before the holdRequested test, so a hold asked for by the hook applies to this same
    // frame.
    if (presentHook)
        presentHook(frame);
    if (showing)
        tellPageFrameShown();
    if (holdRequested) {
        // Cleared before waiting, so one request holds one frame.
        holdRequested = false;
        waitForRelease();
    }
    if (showing) {
        emscripten_sleep(0);  // the browser paints the canvas
        // Taken after the yield, so time spent held or in the browser does not count towards the
        // next 50 ms.
        lastShown = std::chrono::steady_clock::now();
    }
    return true;  // the passes run back to back: there is no refresh to wait for
}

}  // namespace platform
