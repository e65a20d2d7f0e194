// dump.h - writing the frame on screen to a raw 32-bit file and a PNG picture.
#pragma once
#include <cstdint>
#include <cstdio>

// Writes the FrameBuffer as 640x480 little-endian 32-bit pixels to the name
// given with its extension replaced by "dmp", and as a PNG picture beside it
// (the extension "png"), and says on standard output where they went.
void dumpScreen(const char* name);

// Writes a 640x480 RGB565 frame to an open stream in the dump layout (per
// pixel the bytes blue << 3, green << 2, red << 3, 0) in one write, and
// closes the stream. False on any failure, with errno saying why.
bool writeDump(FILE* file, const uint16_t* frame);
