// sdl_system.cpp - clock, pauses, console text and data files on the real machine.
//
// The direct console and standard output are the same stream here: the
// texts and their order are what matters, and a terminal shows both.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/common_data.h"
#include "platform/host.h"
#include "platform/os.h"
#include "platform/platform.h"

namespace {
const auto clockStart = std::chrono::steady_clock::now();
}

namespace sys {

uint32_t clockMillis()
{
    const auto now = std::chrono::steady_clock::now();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - clockStart).count());
}

void pauseMillis(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void consoleWrite(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void standardOutput(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool readDataFile(const char* name, std::vector<uint8_t>& bytes, std::string* error, std::string* found)
{
    return platform::readDataFileFromDirectory(name, bytes, error, found);
}

bool inputIsTerminal()
{
    return platform::standardInputIsTerminal();
}

void textMode()
{
    // The show's window is a separate surface; the terminal is always there.
}

}  // namespace sys

namespace platform {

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
