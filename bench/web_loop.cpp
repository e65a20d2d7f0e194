// web_loop.cpp - orvanth-loop-asyncify and orvanth-loop-mainloop: what it
// costs a page to hand control to the browser once a pass, either way a
// wasm program can do it (bench/web_bench.sh loop runs both).
//
//   asyncify  (ORVANTH_LOOP_ASYNCIFY) the program keeps its own loop, as the
//             show's driver does; each pass ends in a wait that unwinds the
//             stack to the browser and rewinds it at the next animation
//             frame, linked with the show's Asyncify settings.
//   mainloop  the browser's loop (emscripten_set_main_loop) calls one pass
//             per animation frame; nothing is unwound.
//
// Each scene of bench/scene_frames.h draws PassesPerScene passes in turn, one
// pass per animation frame. The program times each scene's frame; the page
// (bench/web_bench.mjs) times each animation-frame callback the program
// runs in. It prints "SCENE MICROSECONDS" (the mean frame of each scene) and
// "callback MICROSECONDS" (the mean callback, one pass each), "scenes
// MICROSECONDS" (the mean frame of all), then "passes N"; a callback less
// its scene frame is the cost of the way back to the browser and in.
//   orvanth-loop-* DATA_DIR
#include <emscripten.h>

#include <cstdio>
#include <vector>

#include "bench/scene_frames.h"

namespace {

constexpr int PassesPerScene = 180;

std::vector<double> sceneMicros(SceneFrameCount, 0.0);
int passes = 0;

// What the page measured of its animation-frame callbacks so far.
EM_JS(double, callbackMicrosTotal, (), { return Module.callbackMicros || 0; });
EM_JS(int, callbackCount, (), { return Module.callbacks || 0; });

// One pass: the scene's frame, timed. False after the last.
bool runPass()
{
    const int scene = passes / PassesPerScene;
    if (scene >= SceneFrameCount)
        return false;
    const double start = emscripten_get_now();
    sceneFrames()[scene].frame();
    sceneMicros[scene] += (emscripten_get_now() - start) * 1000.0;
    ++passes;
    return true;
}

void report()
{
    double scenesTotal = 0.0;
    for (int i = 0; i < SceneFrameCount; ++i) {
        std::printf("%s %.2f\n", sceneFrames()[i].name, sceneMicros[i] / PassesPerScene);
        scenesTotal += sceneMicros[i];
    }
    const int callbacks = callbackCount();
    std::printf("callback %.2f\n", callbacks ? callbackMicrosTotal() / callbacks : 0.0);
    std::printf("scenes %.2f\n", scenesTotal / passes);
    std::printf("passes %d\n", passes);
}

#ifdef ORVANTH_LOOP_ASYNCIFY

// Back to the browser until its next animation frame, as the show's
// present does. The program may end in the callback: its exit is no error.
EM_JS(void, waitForAnimationFrame, (), {
    Asyncify.handleSleep(function(wakeUp) {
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

// The show's depth of calls at its wait: loop, pass, present, host.
__attribute__((noinline)) void present()
{
    waitForAnimationFrame();
}

__attribute__((noinline)) void runShow()
{
    while (runPass())
        present();
}

#else

void mainLoopPass()
{
    if (!runPass()) {
        emscripten_cancel_main_loop();
        report();
        emscripten_force_exit(0);
    }
}

#endif

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvanth-loop-* DATA_DIR\n");
        return 1;
    }
    if (!setUpShow(argv[1])) {
        std::fprintf(stderr, "orvanth-loop: the data in %s is missing or unusable\n", argv[1]);
        return 2;
    }
    // The backgrounds, outside the timed passes.
    for (int i = 0; i < SceneFrameCount; ++i)
        sceneFrames()[i].frame();
#ifdef ORVANTH_LOOP_ASYNCIFY
    runShow();
    report();
    emscripten_force_exit(0);  // main has been resumed; its return would end nothing
#else
    emscripten_set_main_loop(mainLoopPass, 0, false);
#endif
    return 0;
}
