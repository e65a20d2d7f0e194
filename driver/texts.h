// texts.h - the driver's texts and where they go.
//
// What goes to the direct console, what goes to standard output, and the
// music player's message when a sound failure ends the program. Every part
// of the driver writes through here, so that a program running the show
// (the offline renderer, a test) can take the texts for itself.
#pragma once

enum class DriverText { Console, Output, SoundError };
using DriverTextSink = void (*)(DriverText kind, const char* text);
// Null (the default): console texts go to sys::consoleWrite, the others to
// sys::standardOutput, a sound error as "MIDAS error: <message>\n".
void setDriverTextSink(DriverTextSink sink);
void driverText(DriverText kind, const char* text);
