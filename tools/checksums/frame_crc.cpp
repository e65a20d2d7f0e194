// frame_crc.cpp - CRC-32 of a 640x480 RGB565 frame in little-endian byte order.
#include "tools/checksums/frame_crc.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "render/framebuffer.h"

namespace {

bool hostIsLittleEndian()
{
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

}  // namespace

uint32_t frameCrc(const uint16_t* frame)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    if (hostIsLittleEndian())
        return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(frame), ScreenPixels * 2));
    // Big-endian host: swap one row at a time into little-endian order.
    unsigned char row[ScreenWidth * 2];
    for (int y = 0; y < ScreenHeight; ++y) {
        const uint16_t* source = frame + y * ScreenWidth;
        for (int x = 0; x < ScreenWidth; ++x) {
            row[2 * x] = static_cast<unsigned char>(source[x] & 0xFF);
            row[2 * x + 1] = static_cast<unsigned char>(source[x] >> 8);
        }
        crc = crc32(crc, row, sizeof row);
    }
    return static_cast<uint32_t>(crc);
}

std::string crcHex(uint32_t crc)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
    return text;
}
