// dump.h - writing the frame on screen to a raw 32-bit file.
#pragma once

// Writes the FrameBuffer as 640x480 little-endian 32-bit pixels to the name
// given with its extension replaced by "dmp".
void dumpScreen(const char* name);
