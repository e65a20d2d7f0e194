// web_system.cpp - pauses, console text and pacing in a web page.
//
// The show runs on the page's own thread. Its loop is the driver's, as on a
// desktop: wherever the driver would wait (a pause, a present) the program
// hands control back to the browser and carries on from the same place when
// the browser calls it again (emscripten's Asyncify). A present returns at
// the page's next animation frame, so the show draws one pass per display
// refresh; a pause returns after its time on a timer. In between, the
// browser shows the frame, mixes the sound and delivers keys. Keeping the
// driver's loop, rather than handing the browser one pass to call each
// frame, keeps the start-up's dots and the loading screen as they are
// elsewhere; the scenes' frames take as long either way, and the way out
// and back in costs some 40 microseconds a pass more (bench/web_bench.sh
// loop), a quarter of a per cent of a 60 Hz frame.
//
// The console and standard output are one panel of the page (the page's
// orvanthConsole), written as the texts come, a dot at a time. The page has
// fetched the data files into the program's file system, in the current
// directory, and they are read from there as from a disk; the clock, too,
// is every machine's (common_system.cpp).
#include <emscripten.h>

#include <string>

#include "platform/common_system.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace {

// Tells the page a frame is on the canvas, then hands control to the
// browser until its next animation frame. (The function is entered again
// when the program resumes; the inner one runs once per wait.) The program
// resumes inside the browser's callback and may end there: its exit is no
// error of the page's.
EM_JS(void, waitForAnimationFrame, (), {
    Asyncify.handleSleep(function(wakeUp) {
        if (Module.orvanthFramePresented)
            Module.orvanthFramePresented();
        requestAnimationFrame(function() {
            try {
                wakeUp();
            } catch (e) {
                if (!(e instanceof ExitStatus) && e !== 'unwind')
                    throw e;
            }
        });
    });
});

// What the audio context SDL plays through says of its own latency: the
// processing (baseLatency) and the way to the speakers (outputLatency).
EM_JS(double, audioContextLatency, (), {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context)
        return 0;
    return (context.baseLatency || 0) + (context.outputLatency || 0);
});

// Where the show stands, for the page's timeline: the moment and the
// length in seconds, whether paused, the chapter's name, every chapter's
// name (one a line) and start (seconds, space-separated).
EM_JS(void, showStateOnPage,
      (double seconds, double length, int paused, const char* chapter, const char* names, const char* starts), {
          if (Module.orvanthShowState)
              Module.orvanthShowState({
                  seconds : seconds,
                  length : length,
                  paused : paused != 0,
                  chapter : UTF8ToString(chapter),
                  names : UTF8ToString(names).split('\n'),
                  starts : UTF8ToString(starts).split(' ').map(Number),
              });
      });

EM_JS(void, writeToPage, (const char* text), {
    if (Module.orvanthConsole)
        Module.orvanthConsole(UTF8ToString(text));
});

// Both texts go to the panel, chosen before main runs.
struct PageText {
    PageText() { platform::setTextWriter(writeToPage); }
};
const PageText pageText;

}  // namespace

namespace sys {

void pauseMillis(int ms)
{
    emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0));
}

// Nobody can type an answer into the page: the show asks no questions.
bool inputIsTerminal()
{
    return false;
}

}  // namespace sys

// For the page's timeline: the show goes to that moment (seconds).
extern "C" EMSCRIPTEN_KEEPALIVE void orvanthMoveTo(double seconds)
{
    platform::pushMoveTo(seconds > 0 ? static_cast<uint64_t>(seconds * 1000.0) : 0);
}

namespace platform {

// The page has its own timeline under the picture.
void hostShowState(const sys::DisplayOverlay& state)
{
    std::string names, marks;
    for (size_t i = 0; i < state.chapterNames.size(); ++i) {
        names += (i ? "\n" : "") + state.chapterNames[i];
        marks += (i ? " " : "") + std::to_string(state.chapterMarks[i] * state.lengthSeconds);
    }
    showStateOnPage(state.seconds, state.lengthSeconds, state.paused ? 1 : 0, state.chapter.c_str(), names.c_str(),
                    marks.c_str());
}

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
    return true;
}

bool hostFramePresented(const uint16_t*)
{
    waitForAnimationFrame();
    return true;
}

// The sound is mixed on the page's thread between frames: 43 ms ride out a
// frame drawn late.
int hostAudioBufferFrames()
{
    return 2048;
}

double hostAudioOutputLatency()
{
    return audioContextLatency();
}

}  // namespace platform
