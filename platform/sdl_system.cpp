// sdl_system.cpp - pauses, the terminal and the desktop host on the real machine.
//
// The clock, the console texts and the data files are every machine's
// (common_system.cpp): here the direct console and standard output are the
// same stream, stdout, since the texts and their order are what matters and
// a terminal shows both.
#include <chrono>
#include <thread>

#include "platform/host.h"
#include "platform/os.h"
#include "platform/platform.h"

namespace sys {

void pauseMillis(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool inputIsTerminal()
{
    return platform::standardInputIsTerminal();
}

}  // namespace sys

namespace platform {

void hostShowState(const sys::DisplayOverlay&) {}

bool hostDrawsOverlay()
{
    return true;
}

int hostWindowScale()
{
    return 0;  // as large as the screen allows
}

bool hostShowsFrame()
{
    return true;
}

bool hostFramePresented(const uint16_t*)
{
    return false;  // a desktop window: the renderer's vsync, if any, has waited
}

// Small, so that the row heard stays close to the row mixed.
int hostAudioBufferFrames()
{
    return 512;
}

double hostAudioOutputLatency()
{
    return 0.0;
}

}  // namespace platform
