// common_system.h - what every form of the platform does the same way.
//
// The clock, the direct console and standard output, and the data files
// read whole are one code on every machine (common_system.cpp); the forms
// (the desktop's SDL layer, the headless twin, the page and its check mode)
// choose only where the texts go, and the headless twin may hand over the
// bytes of a data file in place of the file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {

// The direct console's and standard output's streams, each written and
// flushed text by text: stdout until a form chooses another one, or null,
// which drops the texts.
void setConsoleStream(FILE* stream);
void setOutputStream(FILE* stream);
// One writer for both in place of the streams (the page's console panel);
// null goes back to the streams.
using TextWriter = void (*)(const char* text);
void setTextWriter(TextWriter writer);

// sys::readDataFile gives these bytes for the name instead of reading the
// data directory, until the files handed over are cleared.
void handOverDataFile(const char* name, std::vector<uint8_t> bytes);
void clearHandedOverDataFiles();

}  // namespace platform
