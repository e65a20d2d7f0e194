// show_main.cpp - orvanth, the show in a web page (index.html).
//
// The same driver as on a desktop, on the SDL layer in its emscripten form
// (platform/web_sdl.cpp): the display draws into the page's canvas, the
// sound goes out through Web Audio, the keys come from the page, and the
// host (platform/web_system.cpp) hands control to the browser at every
// present and pause. The exit status goes to the page (its onExit), which
// explains a failure on screen.
#include <emscripten.h>

#include <cstdlib>

#include "driver/demo.h"
#include "platform/platform.h"

// For the page: where the song is now, as the driver would read it
// (order * 64 + row), or -1 when the player cannot tell.
extern "C" EMSCRIPTEN_KEEPALIVE int orvanthMusicPosition()
{
    sys::PlayStatus status{};
    if (!sys::musicGetPlayStatus(&status))
        return -1;
    return static_cast<int>(status.order * 64 + status.row);
}

int main(int argc, char** argv)
{
    std::exit(demoMain(argc, argv));
}
