// png_writer.h - PNG encoding of an 8-bit RGBA picture, for the icons.
//
// One IDAT chunk compressed with zlib at its best level, no filtering, no
// ancillary chunks: the output depends on the pixels alone.
#pragma once
#include <cstdint>
#include <vector>

// rgba holds width * height pixels of four bytes (red, green, blue, alpha),
// row after row from the top.
std::vector<uint8_t> encodePngRgba(const std::vector<uint8_t>& rgba, int width, int height);
