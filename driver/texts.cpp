// texts.cpp - the driver's texts, to the platform's console and standard
// output or to the sink a program chose.
#include "driver/texts.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

DriverTextSink textSink = nullptr;

}  // namespace

void setDriverTextSink(DriverTextSink sink)
{
    textSink = sink;
}

void driverText(DriverText kind, const char* text)
{
    if (textSink) {
        textSink(kind, text);
        return;
    }
    switch (kind) {
    case DriverText::Console:
        sys::consoleWrite(text);
        break;
    case DriverText::Output:
        sys::standardOutput(text);
        break;
    case DriverText::SoundError: {
        char message[512];
        std::snprintf(message, sizeof message, "MIDAS error: %s\n", text);
        sys::standardOutput(message);
        break;
    }
    }
}
