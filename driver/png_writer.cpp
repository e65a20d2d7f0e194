// png_writer.cpp - PNG encoding of 8-bit RGB and RGBA pictures.
//
// The file is the signature, IHDR (colour type 2 or 6, eight bits, no
// interlace), one IDAT holding the zlib stream of every row behind its
// filter byte 0, and IEND; each chunk ends with the CRC-32 of its type and
// data, as zlib computes it.
#include "driver/png_writer.h"

#include <zlib.h>

namespace {

void putBigEndian32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    putBigEndian32(out, uint32_t(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, uInt(out.size() - typeAt));
    putBigEndian32(out, uint32_t(crc));
}

}  // namespace

std::vector<uint8_t> encodePng(const uint8_t* pixels, int width, int height, int channels, int level)
{
    if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4))
        return {};
    const size_t rowBytes = size_t(width) * size_t(channels);

    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * size_t(height));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);  // filter: none
        const uint8_t* row = pixels + rowBytes * size_t(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), level) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    putBigEndian32(header, uint32_t(width));
    putBigEndian32(header, uint32_t(height));
    header.push_back(8);                      // bits per channel
    header.push_back(channels == 4 ? 6 : 2);  // colour type: RGBA or RGB
    header.push_back(0);                      // compression: deflate
    header.push_back(0);                      // filter method 0
    header.push_back(0);                      // no interlace

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> encodePngRgba(const std::vector<uint8_t>& rgba, int width, int height)
{
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
        return {};
    return encodePng(rgba.data(), width, height, 4, Z_BEST_COMPRESSION);
}
