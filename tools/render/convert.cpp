// convert.cpp - nearest-neighbour enlargement and colour conversion of frames.
//
// The YUV values of all 65536 RGB565 words are tabled once, so the common
// case (scale 2: one chroma sample per FrameBuffer pixel) is three table
// reads per source pixel and plain stores.
#include "tools/render/convert.h"

#include <cstring>

#include "render/framebuffer.h"

namespace {

struct Rgb8 {
    int r, g, b;
};

inline Rgb8 widen(uint16_t p)
{
    const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return Rgb8{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// BT.601 limited range with 8-bit integer weights; "sum" is the sum of
// "count" pixels' channels (count 1 or 4), shift is 8 or 10 accordingly.
inline uint8_t lumaOf(int r, int g, int b, int shift)
{
    return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + (1 << (shift - 1))) >> shift) + 16);
}
inline uint8_t blueDifferenceOf(int r, int g, int b, int shift)
{
    return static_cast<uint8_t>((-38 * r - 74 * g + 112 * b + (1 << (shift - 1)) + (128 << shift)) >> shift);
}
inline uint8_t redDifferenceOf(int r, int g, int b, int shift)
{
    return static_cast<uint8_t>((112 * r - 94 * g - 18 * b + (1 << (shift - 1)) + (128 << shift)) >> shift);
}

struct YuvTables {
    uint8_t y[65536], u[65536], v[65536];
    YuvTables()
    {
        for (int p = 0; p < 65536; ++p) {
            const Rgb8 c = widen(static_cast<uint16_t>(p));
            y[p] = lumaOf(c.r, c.g, c.b, 8);
            u[p] = blueDifferenceOf(c.r, c.g, c.b, 8);
            v[p] = redDifferenceOf(c.r, c.g, c.b, 8);
        }
    }
};

const YuvTables& yuvTables()
{
    static const YuvTables tables;
    return tables;
}

void yuvScale2(const uint16_t* frame, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v, int vStride)
{
    const YuvTables& t = yuvTables();
    for (int sy = 0; sy < ScreenHeight; ++sy) {
        const uint16_t* source = frame + sy * ScreenWidth;
        uint8_t* yRow = y + 2 * sy * yStride;
        uint8_t* uRow = u + sy * uStride;
        uint8_t* vRow = v + sy * vStride;
        for (int x = 0; x < ScreenWidth; ++x) {
            const uint16_t p = source[x];
            const uint8_t luma = t.y[p];
            yRow[2 * x] = luma;
            yRow[2 * x + 1] = luma;
            uRow[x] = t.u[p];
            vRow[x] = t.v[p];
        }
        std::memcpy(yRow + yStride, yRow, 2 * ScreenWidth);
    }
}

void yuvAnyScale(const uint16_t* frame, int scale, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
                 int vStride)
{
    const YuvTables& t = yuvTables();
    const int width = ScreenWidth * scale;
    const int height = ScreenHeight * scale;
    for (int oy = 0; oy < height; oy += 2) {
        const uint16_t* top = frame + (oy / scale) * ScreenWidth;
        const uint16_t* bottom = frame + ((oy + 1) / scale) * ScreenWidth;
        uint8_t* yTop = y + oy * yStride;
        uint8_t* yBottom = yTop + yStride;
        uint8_t* uRow = u + (oy / 2) * uStride;
        uint8_t* vRow = v + (oy / 2) * vStride;
        // Output column ox shows source column sx = ox / scale; sx and the
        // remainder advance together without a division per pixel.
        int sx = 0, within = 0;
        for (int ox = 0; ox < width; ox += 2) {
            const int sx0 = sx;
            if (++within == scale) { within = 0; ++sx; }
            const int sx1 = sx;
            if (++within == scale) { within = 0; ++sx; }
            const uint16_t a = top[sx0], b = top[sx1], c = bottom[sx0], d = bottom[sx1];
            yTop[ox] = t.y[a];
            yTop[ox + 1] = t.y[b];
            yBottom[ox] = t.y[c];
            yBottom[ox + 1] = t.y[d];
            if (a == b && a == c && a == d) {
                uRow[ox / 2] = t.u[a];
                vRow[ox / 2] = t.v[a];
            } else {
                const Rgb8 ca = widen(a), cb = widen(b), cc = widen(c), cd = widen(d);
                const int r = ca.r + cb.r + cc.r + cd.r;
                const int g = ca.g + cb.g + cc.g + cd.g;
                const int bl = ca.b + cb.b + cc.b + cd.b;
                uRow[ox / 2] = blueDifferenceOf(r, g, bl, 10);
                vRow[ox / 2] = redDifferenceOf(r, g, bl, 10);
            }
        }
    }
}

// Widens one source row to bytesPerPixel-byte pixels, enlarged horizontally,
// then repeats the row scale times.
template <int BytesPerPixel>
void rgbRows(const uint16_t* frame, int scale, uint8_t* out, int stride)
{
    const int width = ScreenWidth * scale;
    for (int sy = 0; sy < ScreenHeight; ++sy) {
        const uint16_t* source = frame + sy * ScreenWidth;
        uint8_t* row = out + sy * scale * stride;
        uint8_t* o = row;
        for (int x = 0; x < ScreenWidth; ++x) {
            const Rgb8 c = widen(source[x]);
            for (int k = 0; k < scale; ++k) {
                if (BytesPerPixel == 4) {
                    o[0] = static_cast<uint8_t>(c.b);
                    o[1] = static_cast<uint8_t>(c.g);
                    o[2] = static_cast<uint8_t>(c.r);
                    o[3] = 0;
                } else {
                    o[0] = static_cast<uint8_t>(c.r);
                    o[1] = static_cast<uint8_t>(c.g);
                    o[2] = static_cast<uint8_t>(c.b);
                }
                o += BytesPerPixel;
            }
        }
        for (int k = 1; k < scale; ++k)
            std::memcpy(row + k * stride, row, static_cast<size_t>(width) * BytesPerPixel);
    }
}

}  // namespace

void convertToYuv420(const uint16_t* frame, int scale, uint8_t* y, int yStride, uint8_t* u, int uStride,
                     uint8_t* v, int vStride)
{
    if (scale == 2)
        yuvScale2(frame, y, yStride, u, uStride, v, vStride);
    else
        yuvAnyScale(frame, scale, y, yStride, u, uStride, v, vStride);
}

void convertToBgr0(const uint16_t* frame, int scale, uint8_t* out, int stride)
{
    rgbRows<4>(frame, scale, out, stride);
}

void convertToRgb24(const uint16_t* frame, int scale, uint8_t* out, int stride)
{
    rgbRows<3>(frame, scale, out, stride);
}
