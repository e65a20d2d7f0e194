// jpeg_writer.h - writing test pictures as real JPEG files with libjpeg.
//
// Tests that decode pictures want files the show's decoder really reads.
// These encode a width x height buffer, rows back to back, at a chosen
// quality with one (grey), three or four (CMYK) components, baseline,
// progressive or arithmetic-coded. With rgbComponents the file
// keeps R, G and B as its components (no YCbCr, no chroma subsampling), so
// flat areas at quality 100 come back with their exact values.
#pragma once
#include <cstdint>
#include <string>

namespace testjpeg {

struct JpegOptions {
    int quality = 100;
    int components = 3;          // 1: libjpeg turns the colours into grey; 3: colour
    bool rgbComponents = false;  // with 3 components: store RGB instead of YCbCr
    bool cmyk = false;           // four components: the inks of the colours (255 - channel, no black)
    bool progressive = false;    // progressive scans instead of one baseline scan
    bool arithmetic = false;     // arithmetic coding instead of Huffman tables
};

// rgb: width*height*3 bytes, red, green, blue. Result: the JPEG file's
// bytes, empty on a libjpeg error.
std::string encodeRgb888(const uint8_t* rgb, int width, int height, const JpegOptions& options = {});
// Each RGB565 channel is widened to the middle of its step ((r5 << 3) | 4,
// (g6 << 2) | 2, (b5 << 3) | 4), so a decoder that is off by a level or so
// still truncates back to the same word.
std::string encodeRgb565(const uint16_t* pixels, int width, int height, const JpegOptions& options = {});
// One RGB565 word as the 8-bit channels encodeRgb565 uses.
void widenRgb565(uint16_t pixel, uint8_t rgb[3]);

}  // namespace testjpeg
