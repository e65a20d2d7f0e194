// web_sdl.cpp - how the SDL layer is set up in a web page.
//
// Linked into each program of the page (the show and the check mode); set
// before main runs, ahead of anything SDL opens:
//   - SDL's software renderer: the picture reaches the canvas through the
//     CPU, pixel for pixel, with no GPU filtering;
//   - no simulated vsync and none of SDL's own pauses: the host (the page's
//     animation frames, or the check's back-to-back passes) paces presents;
//   - a window, never SDL's full screen: the page itself switches the stage
//     to full screen, by its button and by Alt+Enter;
//   - the canvas at the picture's own pixels on any display (no high-DPI
//     backing store): the page enlarges it.
#include <SDL.h>

#include <cstdlib>

namespace {

struct WebSdlSettings {
    WebSdlSettings()
    {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
        SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
        setenv("ORVANTH_WINDOWED", "1", 0);
    }
};

const WebSdlSettings settings;

}  // namespace
