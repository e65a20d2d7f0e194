// framebuffer.cpp - the 2D primitives shared by the loading screen and the scenes.
//
// Plain copies move two pixels per 32-bit word, as the show always did; the
// words are moved with memcpy so that the compiler is free to vectorise and
// no pointer is ever reinterpreted. Fills, keyed copies and the blend work
// on eight pixels at a time as one 16-byte vector, with the row's last few
// pixels one by one: every pixel gets the value the pixel-by-pixel rule
// gives it (a keyed copy writes a destination pixel back unchanged where the
// source is white). Index arithmetic is incremental: one start index, then
// the row's pixels and the row remainder per row.
#include "render/framebuffer.h"

#include <cstring>

uint16_t* FrameBuffer = nullptr;
int16_t* DepthBuffer = nullptr;
uint16_t ColourWhite = 0;
uint16_t ColourOrange = 0;
uint16_t ColourBlue = 0;

namespace {

// Eight pixels; loaded and stored through memcpy, so at any alignment.
typedef uint16_t Pixels8 __attribute__((vector_size(16)));
constexpr int VectorPixels = 8;

Pixels8 load8(const uint16_t* p)
{
    Pixels8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store8(uint16_t* p, Pixels8 v) { std::memcpy(p, &v, sizeof v); }

void fillPixels(uint16_t* p, int count, uint16_t colour)
{
    const Pixels8 c = {colour, colour, colour, colour, colour, colour, colour, colour};
    int i = 0;
    for (; i + VectorPixels <= count; i += VectorPixels)
        store8(p + i, c);
    for (; i < count; ++i)
        p[i] = colour;
}

void copyPixelsKeyed(uint16_t* destination, const uint16_t* source, int count)
{
    int i = 0;
    for (; i + VectorPixels <= count; i += VectorPixels) {
        const Pixels8 s = load8(source + i);
        const Pixels8 white = reinterpret_cast<Pixels8>(s == 0xFFFF);  // all ones where the key is
        store8(destination + i, (load8(destination + i) & white) | (s & ~white));
    }
    for (; i < count; ++i)
        if (source[i] != 0xFFFF)
            destination[i] = source[i];
}

}  // namespace

void fillRect(int start, int width, int height, int colour)
{
    uint16_t* p = FrameBuffer + start;
    for (int row = 0; row < height; ++row) {
        fillPixels(p, width, static_cast<uint16_t>(colour));
        p += ScreenWidth;
    }
}

void fillBounds(int x0, int y0, int x1, int y1, int colour)
{
    if (x0 >= x1 || y0 >= y1)
        return;
    fillRect(y0 * ScreenWidth + x0, x1 - x0, y1 - y0, colour);
}

void copyPixels(uint16_t* destination, const uint16_t* source, int count)
{
    const int words = count / 2;
    if (words > 0)
        std::memcpy(destination, source, static_cast<size_t>(words) * 4);
}

void copyRect(uint16_t* destinationBase, const uint16_t* sourceBase, int x, int y, int width, int height)
{
    if (width <= 0)
        return;
    const int start = y * ScreenWidth + x;
    uint16_t* d = destinationBase + start;
    const uint16_t* s = sourceBase + start;
    for (int row = 0; row < height; ++row) {
        std::memcpy(d, s, static_cast<size_t>(width) * 2);
        d += ScreenWidth;
        s += ScreenWidth;
    }
}

void copyRectKeyed(uint16_t* destinationBase, const uint16_t* sourceBase, int x, int y, int width, int height)
{
    const int start = y * ScreenWidth + x;
    uint16_t* d = destinationBase + start;
    const uint16_t* s = sourceBase + start;
    for (int row = 0; row < height; ++row) {
        copyPixelsKeyed(d, s, width);
        d += ScreenWidth;
        s += ScreenWidth;
    }
}

void blendRectHalf(uint16_t* destinationBase, int x, int y, int width, int height, int colour)
{
    // Halving each channel and masking off the bit each would receive from
    // its upper neighbour gives a per-channel mean with no unpacking.
    const uint16_t h = static_cast<uint16_t>((colour >> 1) & 0x7BEF);
    uint16_t* d = destinationBase + y * ScreenWidth + x;
    for (int row = 0; row < height; ++row) {
        int i = 0;
        for (; i + VectorPixels <= width; i += VectorPixels)
            store8(d + i, ((load8(d + i) >> 1) & 0x7BEF) + h);
        for (; i < width; ++i)
            d[i] = static_cast<uint16_t>(((d[i] >> 1) & 0x7BEF) + h);
        d += ScreenWidth;
    }
}

void copyStrided(uint16_t* destination, const uint16_t* source, int width, int rows,
                 int destinationSkip, int sourceSkip)
{
    const int words = width / 2;
    if (words <= 0)
        return;
    // The skips are in bytes and always even: step in pixels.
    for (int row = 0; row < rows; ++row) {
        std::memcpy(destination, source, static_cast<size_t>(words) * 4);
        destination += words * 2 + destinationSkip / 2;
        source += words * 2 + sourceSkip / 2;
    }
}

void copyStridedKeyed(uint16_t* destination, const uint16_t* source, int width, int rows,
                      int destinationSkip, int sourceSkip)
{
    for (int row = 0; row < rows; ++row) {
        copyPixelsKeyed(destination, source, width);
        destination += width + destinationSkip / 2;
        source += width + sourceSkip / 2;
    }
}

namespace {

// The DepthBuffer as it was when last cleared.
const int16_t* clearedDepthBuffer = nullptr;

}  // namespace

int DepthWrittenFirst = 0;
int DepthWrittenEnd = ScreenPixels;

void forgetDepthBufferContents()
{
    clearedDepthBuffer = nullptr;
}

// A 3D scene covers a part of the screen: clearing only the rows it wrote
// keeps the rest of the buffer out of the cache.
void clearDepthBuffer()
{
    int first = DepthWrittenFirst < 0 ? 0 : DepthWrittenFirst;
    int end = DepthWrittenEnd > ScreenPixels ? ScreenPixels : DepthWrittenEnd;
    if (DepthBuffer != clearedDepthBuffer) {
        first = 0;
        end = ScreenPixels;
    }
    if (first < end)
        std::memset(DepthBuffer + first, 0xFF, static_cast<size_t>(end - first) * 2);
    clearedDepthBuffer = DepthBuffer;
    DepthWrittenFirst = ScreenPixels;
    DepthWrittenEnd = 0;
}
