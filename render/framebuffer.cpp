// framebuffer.cpp - the 2D primitives shared by the loading screen and the scenes.
//
// Plain copies move two pixels per 32-bit word, as the show always did; the
// words are moved with memcpy so that the compiler is free to vectorise and
// no pointer is ever reinterpreted. Keyed copies and the blend go pixel by
// pixel. Index arithmetic is incremental: one start index, then +1 per pixel
// and the row remainder per row.
#include "render/framebuffer.h"

#include <cstring>

uint16_t* FrameBuffer = nullptr;
int16_t* DepthBuffer = nullptr;
uint16_t ColourWhite = 0;
uint16_t ColourOrange = 0;
uint16_t ColourBlue = 0;

void fillRect(int start, int width, int height, int colour)
{
    const uint16_t c = static_cast<uint16_t>(colour);
    uint16_t* p = FrameBuffer + start;
    for (int row = 0; row < height; ++row) {
        for (int i = 0; i < width; ++i)
            p[i] = c;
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
        for (int i = 0; i < width; ++i) {
            const uint16_t p = s[i];
            if (p != 0xFFFF)
                d[i] = p;
        }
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
        for (int i = 0; i < width; ++i)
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
        for (int i = 0; i < width; ++i) {
            const uint16_t p = source[i];
            if (p != 0xFFFF)
                destination[i] = p;
        }
        destination += width + destinationSkip / 2;
        source += width + sourceSkip / 2;
    }
}

void clearDepthBuffer()
{
    std::memset(DepthBuffer, 0xFF, static_cast<size_t>(ScreenPixels) * 2);
}
