// framebuffer.cpp - the 2D primitives shared by the loading screen and the scenes.
//
// Plain copies move two pixels per 32-bit word, with memcpy so that the
// compiler is free to vectorise and no pointer is ever reinterpreted.
// Fills, keyed copies and the blend have a row kernel in two forms: the
// plain one, pixel by pixel as the rule says, and the vector one, eight
// pixels at a time as one 16-byte vector with the row's last few pixels one
// by one. Both give every pixel the same value (the vector keyed copy
// writes a destination pixel back unchanged where the source is white).
// Index arithmetic is incremental: one start index, then the row's pixels
// and the row remainder per row.
#include "render/framebuffer.h"

#include <cstring>

#include "render/simd.h"

uint16_t* FrameBuffer = nullptr;
int16_t* DepthBuffer = nullptr;
uint16_t ColourWhite = 0;
uint16_t ColourOrange = 0;
uint16_t ColourBlue = 0;

namespace {

ORVANTH_SIMD_INLINE void fillRowPlain(uint16_t* p, int count, uint16_t colour)
{
    for (int i = 0; i < count; ++i)
        p[i] = colour;
}

ORVANTH_SIMD_INLINE void copyRowKeyedPlain(uint16_t* destination, const uint16_t* source, int count)
{
    for (int i = 0; i < count; ++i)
        if (source[i] != 0xFFFF)
            destination[i] = source[i];
}

ORVANTH_SIMD_INLINE void blendRowHalfPlain(uint16_t* p, int count, uint16_t half)
{
    for (int i = 0; i < count; ++i)
        p[i] = static_cast<uint16_t>(((p[i] >> 1) & 0x7BEF) + half);
}

#if ORVANTH_VECTORS
using simd::U16x8;
using simd::load;
using simd::store;
constexpr int VectorPixels = 8;

// The rows of a fill, the colour's vector made once for all of them.
void fillRowsVector(uint16_t* p, int count, int rows, uint16_t colour)
{
    const U16x8 c = simd::splat<U16x8>(colour);
    for (int row = 0; row < rows; ++row, p += ScreenWidth) {
        int i = 0;
        for (; i + VectorPixels <= count; i += VectorPixels)
            store(p + i, c);
        fillRowPlain(p + i, count - i, colour);
    }
}

ORVANTH_SIMD_INLINE void copyRowKeyedVector(uint16_t* destination, const uint16_t* source, int count)
{
    int i = 0;
    for (; i + VectorPixels <= count; i += VectorPixels) {
        const U16x8 s = load<U16x8>(source + i);
        store(destination + i, simd::select(s == 0xFFFF, load<U16x8>(destination + i), s));
    }
    copyRowKeyedPlain(destination + i, source + i, count - i);
}

ORVANTH_SIMD_INLINE void blendRowHalfVector(uint16_t* p, int count, uint16_t half)
{
    int i = 0;
    for (; i + VectorPixels <= count; i += VectorPixels)
        store(p + i, ((load<U16x8>(p + i) >> 1) & 0x7BEF) + half);
    blendRowHalfPlain(p + i, count - i, half);
}
#else
// Without vector code the plain forms stand in for the vector ones.
void fillRowsVector(uint16_t* p, int count, int rows, uint16_t colour)
{
    for (int row = 0; row < rows; ++row, p += ScreenWidth)
        fillRowPlain(p, count, colour);
}
constexpr auto copyRowKeyedVector = copyRowKeyedPlain;
constexpr auto blendRowHalfVector = blendRowHalfPlain;
#endif

// Whether the vector row kernels draw. Asked once per call: each row then
// takes the same, well-predicted branch to a kernel inlined in the loop.
bool vectorRows()
{
    return ORVANTH_VECTORS && kernelForm() != KernelForm::Plain;
}

}  // namespace

void fillRect(int start, int width, int height, int colour)
{
    uint16_t* p = FrameBuffer + start;
    if (vectorRows()) {
        fillRowsVector(p, width, height, static_cast<uint16_t>(colour));
        return;
    }
    for (int row = 0; row < height; ++row, p += ScreenWidth)
        fillRowPlain(p, width, static_cast<uint16_t>(colour));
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

void copyRect(uint16_t* destinationBase, const uint16_t* sourceBase, int x, int y, int width, int height,
              int sourceRowShift)
{
    if (width <= 0)
        return;
    const int start = y * ScreenWidth + x;
    uint16_t* d = destinationBase + start;
    const uint16_t* s = sourceBase + start + sourceRowShift * ScreenWidth;
    for (int row = 0; row < height; ++row) {
        std::memcpy(d, s, static_cast<size_t>(width) * 2);
        d += ScreenWidth;
        s += ScreenWidth;
    }
}

void copyRectKeyed(uint16_t* destinationBase, const uint16_t* sourceBase, int x, int y, int width, int height,
                   int sourceRowShift)
{
    const bool vector = vectorRows();
    const int start = y * ScreenWidth + x;
    uint16_t* d = destinationBase + start;
    const uint16_t* s = sourceBase + start + sourceRowShift * ScreenWidth;
    for (int row = 0; row < height; ++row) {
        if (vector)
            copyRowKeyedVector(d, s, width);
        else
            copyRowKeyedPlain(d, s, width);
        d += ScreenWidth;
        s += ScreenWidth;
    }
}

void blendRectHalf(uint16_t* destinationBase, int x, int y, int width, int height, int colour)
{
    // Halving each channel and masking off the bit each would receive from
    // its upper neighbour gives a per-channel mean with no unpacking.
    const uint16_t h = static_cast<uint16_t>((colour >> 1) & 0x7BEF);
    const bool vector = vectorRows();
    uint16_t* d = destinationBase + y * ScreenWidth + x;
    for (int row = 0; row < height; ++row) {
        if (vector)
            blendRowHalfVector(d, width, h);
        else
            blendRowHalfPlain(d, width, h);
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
    const bool vector = vectorRows();
    for (int row = 0; row < rows; ++row) {
        if (vector)
            copyRowKeyedVector(destination, source, width);
        else
            copyRowKeyedPlain(destination, source, width);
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
