// common_system.cpp - the clock, the console texts and the data files, the
// same on every machine.
//
// The clock is std::chrono's steady clock, counted from the program's
// start. The console and standard output are streams (stdout unless a form
// chose otherwise), flushed after each text so that the start-up's dots
// appear one at a time; a form whose texts go elsewhere sets a writer. A
// data file is read whole from the data directory (common_data.cpp) unless
// its bytes were handed over. No machine the show runs on has a text mode
// to switch back to: the show's window or canvas is a surface of its own.
#include "platform/common_system.h"

#include <chrono>
#include <map>
#include <string>

#include "platform/common_data.h"
#include "platform/platform.h"

namespace {

const auto clockStart = std::chrono::steady_clock::now();

// stdout is no constant: "not chosen" stands for it, so that a form may
// choose its streams while the program's statics are still being set up.
struct TextStream {
    bool chosen = false;
    FILE* stream = nullptr;
};
TextStream consoleStream;
TextStream outputStream;
platform::TextWriter textWriter = nullptr;

std::map<std::string, std::vector<uint8_t>> handedOver;

void writeText(const TextStream& to, const char* text)
{
    if (textWriter) {
        textWriter(text);
        return;
    }
    FILE* stream = to.chosen ? to.stream : stdout;
    if (!stream)
        return;
    std::fputs(text, stream);
    std::fflush(stream);
}

}  // namespace

namespace platform {

void setConsoleStream(FILE* stream)
{
    consoleStream = TextStream{true, stream};
}
void setOutputStream(FILE* stream)
{
    outputStream = TextStream{true, stream};
}
void setTextWriter(TextWriter writer)
{
    textWriter = writer;
}

void handOverDataFile(const char* name, std::vector<uint8_t> bytes)
{
    handedOver[name] = std::move(bytes);
}
void clearHandedOverDataFiles()
{
    handedOver.clear();
}

}  // namespace platform

namespace sys {

uint32_t clockMillis()
{
    const auto now = std::chrono::steady_clock::now();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - clockStart).count());
}

void consoleWrite(const char* text)
{
    writeText(consoleStream, text);
}
void standardOutput(const char* text)
{
    writeText(outputStream, text);
}

// The terminal is always there; the show's window is closed, so that a
// message written next is not hidden behind a full-screen picture.
void textMode()
{
    displayClose();
}

bool readDataFile(const char* name, std::vector<uint8_t>& bytes, std::string* error, std::string* found)
{
    const auto handed = handedOver.find(name);
    if (handed == handedOver.end())
        return platform::readDataFileFromDirectory(name, bytes, error, found);
    bytes = handed->second;
    if (found)
        found->clear();
    return true;
}

}  // namespace sys
