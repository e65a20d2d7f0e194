// usage.cpp - `orvanth --help` and `orvanth --version`.
//
// The keys, the environment variables and the exit statuses are each one
// table: a key the main loop (demo.cpp) learns gets its line in ShowKeys,
// and so on. The manual page (packaging/orvanth.6.in) and the README say
// the same at more length.
#include "driver/usage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/texts.h"

#ifndef ORVANTH_VERSION
#define ORVANTH_VERSION "(version unknown)"
#endif

namespace {

struct UsageLine {
    const char* name;
    const char* meaning;
};

// The keys of the show, in the order the usage lists them.
const UsageLine ShowKeys[] = {
    {"Esc", "end the show (closing its window does the same)"},
    {"d", "write the frame on screen to fN.dmp (raw pixels) and fN.png"},
    {"Alt+Enter", "switch between full screen and a window"},
    {"Space", "pause and resume"},
    {"Left, Right", "5 seconds back, forward"},
    {"Page Up", "the chapter's start (within its first 2 s: the one before)"},
    {"Page Down", "the next chapter"},
    {"Home", "the start of the show"},
    {"0-9", "that tenth of the show (5: half way)"},
};

const UsageLine EnvironmentVariables[] = {
    {"ORVANTH_DATA", "a further folder holding orvanth.dat and (velkora.xm:\n"
                     "after the current folder, before data/ beside the\n"
                     "program and the installed data"},
    {"ORVANTH_WINDOWED", "1: start in a window rather than full screen"},
    {"ORVANTH_VIEW", "frame: the whole 640x480 frame, not the letterbox band"},
    {"ORVANTH_CPU", "the drawing kernels: auto (the widest the processor\n"
                    "runs, the default), baseline (the vector kernels\n"
                    "without AVX2) or scalar (the plain kernels)"},
    {"XDG_PICTURES_DIR", "where a dump goes when the current folder cannot be written"},
    {"SDL_VIDEODRIVER", "SDL's display back end"},
    {"SDL_AUDIODRIVER", "SDL's sound back end"},
};

const UsageLine ExitStatuses[] = {
    {"0", "the show ended: at its end, by Esc, or its window closed"},
    {"1", "the sound device choice was cancelled"},
    {"2", "the pictures in orvanth.dat could not be used"},
    {"3", "no display could be opened, or the display went away during the show"},
    {"255", "the sound system failed (\"MIDAS error: ...\")"},
};

// A table's lines: the names in a column as wide as the longest and two
// spaces more, each meaning beside its name, the further lines of a
// meaning indented under its first.
template <size_t N>
std::string table(const UsageLine (&lines)[N])
{
    size_t width = 0;
    for (const UsageLine& line : lines)
        width = std::max(width, std::strlen(line.name) + 4);
    std::string text;
    for (const UsageLine& line : lines) {
        std::string name = std::string("  ") + line.name;
        name.resize(width, ' ');
        text += name;
        for (const char* c = line.meaning; *c; ++c) {
            text += *c;
            if (*c == '\n')
                text += std::string(width, ' ');
        }
        text += '\n';
    }
    return text;
}

}  // namespace

bool printHelpOrVersion(const char* argument)
{
    if (std::strcmp(argument, "--version") == 0) {
        driverText(DriverText::Output, "orvanth " ORVANTH_VERSION "\n");
        return true;
    }
    if (std::strcmp(argument, "--help") != 0)
        return false;
    std::string text = "orvanth " ORVANTH_VERSION ": a real-time show of music and software-rendered scenes\n\n";
    text += "Usage: orvanth             detect the sound device and play the show\n"
            "       orvanth ANYTHING    choose the sound device in a dialogue first\n"
            "       orvanth --help      this text\n"
            "       orvanth --version   the version\n";
    text += "\nKeys:\n" + table(ShowKeys);
    text += "\nEnvironment:\n" + table(EnvironmentVariables);
    text += "\nExit status:\n" + table(ExitStatuses);
    text += "\nWithout a display, orvanth-render --out show.mp4 renders the show to a video.\n";
    driverText(DriverText::Output, text.c_str());
    return true;
}
