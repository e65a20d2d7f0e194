// png_reader.h - PNG files read back by FFmpeg's own decoder, with its
// checksum checks on: the icons and the screen dump's picture are checked
// by a decoder that is not ours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DecodedPicture {
    int width = 0, height = 0;
    int channels = 0;             // 3 (RGB) or 4 (RGBA)
    std::vector<uint8_t> pixels;  // channels bytes a pixel, row after row
    const uint8_t* at(int x, int y) const
    {
        return &pixels[(static_cast<size_t>(y) * width + x) * static_cast<size_t>(channels)];
    }
};

// Empty (width 0) when FFmpeg refuses the file (a bad chunk checksum
// included) or decodes it to anything but 8-bit RGB or RGBA.
DecodedPicture decodePng(const std::string& bytes);
