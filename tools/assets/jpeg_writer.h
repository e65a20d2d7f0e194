// jpeg_writer.h - baseline JPEG encoding of a canvas.
#pragma once
#include "tools/assets/canvas.h"

#include <cstdint>
#include <vector>

// Baseline, three components, no chroma subsampling, optimised Huffman tables.
std::vector<uint8_t> encodeJpeg(const Canvas& canvas, int quality);
