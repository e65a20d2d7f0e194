// convert.cpp - nearest-neighbour enlargement and colour conversion of frames.
//
// The YUV values of all 65536 RGB565 words are tabled once, so scale 2 (one
// chroma sample per FrameBuffer pixel) is three table reads per source
// pixel and plain stores; scale 3, the band at 1920x1080, works on 2x2
// source blocks, adding the four pixels' channels in one packed word. Both
// give exactly what the plain form for any scale gives.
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
    // The widened channels side by side in 10-bit fields (red low), so
    // that four pixels add up in one word.
    uint32_t rgb[65536];
    YuvTables()
    {
        for (int p = 0; p < 65536; ++p) {
            const Rgb8 c = widen(static_cast<uint16_t>(p));
            y[p] = lumaOf(c.r, c.g, c.b, 8);
            u[p] = blueDifferenceOf(c.r, c.g, c.b, 8);
            v[p] = redDifferenceOf(c.r, c.g, c.b, 8);
            rgb[p] = static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 10 | static_cast<uint32_t>(c.b) << 20;
        }
    }
};

// The chroma of four pixels whose packed channels add up to sum.
inline void chromaOfSum(uint32_t sum, uint8_t& u, uint8_t& v)
{
    const int r = static_cast<int>(sum & 1023), g = static_cast<int>((sum >> 10) & 1023);
    const int b = static_cast<int>(sum >> 20);
    u = blueDifferenceOf(r, g, b, 10);
    v = redDifferenceOf(r, g, b, 10);
}

const YuvTables& yuvTables()
{
    static const YuvTables tables;
    return tables;
}

// The chroma of a 2x2 output block showing the four pixels, as yuvAnyScale
// makes it.
inline void chromaOf(const YuvTables& t, uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint8_t& u, uint8_t& v)
{
    if (a == b && a == c && a == d) {
        u = t.u[a];
        v = t.v[a];
        return;
    }
    const Rgb8 ca = widen(a), cb = widen(b), cc = widen(c), cd = widen(d);
    const int r = ca.r + cb.r + cc.r + cd.r;
    const int g = ca.g + cb.g + cc.g + cd.g;
    const int bl = ca.b + cb.b + cc.b + cd.b;
    u = blueDifferenceOf(r, g, bl, 10);
    v = redDifferenceOf(r, g, bl, 10);
}

void yuvScale2(const uint16_t* frame, int rows, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
               int vStride)
{
    const YuvTables& t = yuvTables();
    for (int sy = 0; sy < rows; ++sy) {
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

void yuvAnyScale(const uint16_t* frame, int rows, int scale, uint8_t* y, int yStride, uint8_t* u, int uStride,
                 uint8_t* v, int vStride)
{
    const YuvTables& t = yuvTables();
    const int width = ScreenWidth * scale;
    const int height = rows * scale;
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
            chromaOf(t, a, b, c, d, uRow[ox / 2], vRow[ox / 2]);
        }
    }
}

// Scale 3 (the band at 1920x1080): two source rows make six output rows and
// three chroma rows, two source columns six output columns and three chroma
// samples. Chroma rows 0 and 2 (columns likewise) see one source row, the
// middle one both; the luma of a source row is made once and copied.
void yuvScale3(const uint16_t* frame, int rows, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
               int vStride)
{
    const YuvTables& t = yuvTables();
    for (int sy = 0; sy < rows; ++sy) {
        const uint16_t* source = frame + sy * ScreenWidth;
        uint8_t* yRow = y + 3 * sy * yStride;
        for (int x = 0; x < ScreenWidth; ++x) {
            const uint8_t luma = t.y[source[x]];
            yRow[3 * x] = luma;
            yRow[3 * x + 1] = luma;
            yRow[3 * x + 2] = luma;
        }
        std::memcpy(yRow + yStride, yRow, 3 * ScreenWidth);
        std::memcpy(yRow + 2 * yStride, yRow, 3 * ScreenWidth);
    }
    for (int sy = 0; sy + 1 < rows; sy += 2) {
        const uint16_t* top = frame + sy * ScreenWidth;
        const uint16_t* bottom = top + ScreenWidth;
        const int cy = 3 * sy / 2;
        uint8_t* u0 = u + cy * uStride;
        uint8_t* v0 = v + cy * vStride;
        uint8_t* u1 = u0 + uStride;
        uint8_t* v1 = v0 + vStride;
        uint8_t* u2 = u1 + uStride;
        uint8_t* v2 = v1 + vStride;
        for (int sx = 0; sx + 1 < ScreenWidth; sx += 2) {
            const uint16_t a = top[sx], b = top[sx + 1], c = bottom[sx], d = bottom[sx + 1];
            const int cx = 3 * sx / 2;
            if (a == b && a == c && a == d) {
                // Most of a frame: one colour over the whole block.
                const uint8_t ua = t.u[a], va = t.v[a];
                u0[cx] = u0[cx + 1] = u0[cx + 2] = ua;
                u1[cx] = u1[cx + 1] = u1[cx + 2] = ua;
                u2[cx] = u2[cx + 1] = u2[cx + 2] = ua;
                v0[cx] = v0[cx + 1] = v0[cx + 2] = va;
                v1[cx] = v1[cx + 1] = v1[cx + 2] = va;
                v2[cx] = v2[cx + 1] = v2[cx + 2] = va;
                continue;
            }
            // Four equal pixels give what the tables hold for one: the sum
            // is four times the pixel and the rounding scales with it.
            const uint32_t pa = t.rgb[a], pb = t.rgb[b], pc = t.rgb[c], pd = t.rgb[d];
            u0[cx] = t.u[a];
            v0[cx] = t.v[a];
            chromaOfSum(2 * (pa + pb), u0[cx + 1], v0[cx + 1]);
            u0[cx + 2] = t.u[b];
            v0[cx + 2] = t.v[b];
            chromaOfSum(2 * (pa + pc), u1[cx], v1[cx]);
            chromaOfSum(pa + pb + pc + pd, u1[cx + 1], v1[cx + 1]);
            chromaOfSum(2 * (pb + pd), u1[cx + 2], v1[cx + 2]);
            u2[cx] = t.u[c];
            v2[cx] = t.v[c];
            chromaOfSum(2 * (pc + pd), u2[cx + 1], v2[cx + 1]);
            u2[cx + 2] = t.u[d];
            v2[cx + 2] = t.v[d];
        }
    }
}

// Widens one source row to bytesPerPixel-byte pixels, enlarged horizontally,
// then repeats the row scale times.
template <int BytesPerPixel>
void rgbRows(const uint16_t* frame, int rows, int scale, uint8_t* out, int stride)
{
    const int width = ScreenWidth * scale;
    for (int sy = 0; sy < rows; ++sy) {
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

void convertToYuv420(const uint16_t* picture, int rows, int scale, uint8_t* y, int yStride, uint8_t* u,
                     int uStride, uint8_t* v, int vStride)
{
    if (scale == 2)
        yuvScale2(picture, rows, y, yStride, u, uStride, v, vStride);
    else if (scale == 3)
        yuvScale3(picture, rows, y, yStride, u, uStride, v, vStride);
    else
        yuvAnyScale(picture, rows, scale, y, yStride, u, uStride, v, vStride);
}

void convertToYuv420Plain(const uint16_t* picture, int rows, int scale, uint8_t* y, int yStride, uint8_t* u,
                          int uStride, uint8_t* v, int vStride)
{
    yuvAnyScale(picture, rows, scale, y, yStride, u, uStride, v, vStride);
}

void convertToBgr0(const uint16_t* picture, int rows, int scale, uint8_t* out, int stride)
{
    rgbRows<4>(picture, rows, scale, out, stride);
}

void convertToRgb24(const uint16_t* picture, int rows, int scale, uint8_t* out, int stride)
{
    rgbRows<3>(picture, rows, scale, out, stride);
}
