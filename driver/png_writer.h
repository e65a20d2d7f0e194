// png_writer.h - PNG encoding of 8-bit RGB and RGBA pictures: the screen
// dump's picture and the program's icons.
//
// One IDAT chunk compressed with zlib, no filtering, no ancillary chunks:
// the output depends on the pixels and the compression level alone.
#pragma once
#include <cstdint>
#include <vector>

// pixels holds width * height pixels of channels bytes each (3: red, green,
// blue; 4: red, green, blue, alpha), row after row from the top. level is
// zlib's, 1 (fastest) to 9 (smallest). Empty when the pixels do not match
// the size or zlib fails.
std::vector<uint8_t> encodePng(const uint8_t* pixels, int width, int height, int channels, int level);

// rgba as above with four channels, at zlib's best compression.
std::vector<uint8_t> encodePngRgba(const std::vector<uint8_t>& rgba, int width, int height);
