// jpeg_writer.h - baseline JPEG encoding of a canvas, and decoding back to
// RGB565 the way the show does, so every picture can be checked as the show
// will see it.
#pragma once
#include "tools/assets/canvas.h"

#include <cstdint>
#include <vector>

// Baseline, three components, no chroma subsampling, optimised Huffman tables.
std::vector<uint8_t> encodeJpeg(const Canvas& canvas, int quality);
// Decodes to RGB565 (red, green and blue truncated to 5, 6 and 5 bits), or
// returns an empty vector if the data is not a three-component JPEG.
std::vector<uint16_t> decodeJpegRgb565(const std::vector<uint8_t>& jpeg, int& width, int& height);
