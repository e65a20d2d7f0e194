// plasma_store.h - the two plasmas' shared store of worked-out frames, and their painter.
//
// Both plasmas (the image plasma's swirl and the blue plasma) repeat exactly
// every PlasmaCycle frames and never run at the same time, so they share
// one store of the frames they have worked out: per frame of the cycle, one
// value byte per pixel of the 320x200 window, which the plasma's own
// palette arithmetic turns into colours. The store holds one user's frames
// at a time; a plasma that finds another user's there takes the store over
// and forgets what was recorded. Without a store (it could not be
// allocated) every frame is worked out afresh into a scratch frame.
//
// paintPlasmaWindow turns one frame's values into FrameBuffer pixels
// through a palette: a callable that maps a value to its RGB565 word with
// arithmetic that keeps within 16 bits, so that the same palette serves the
// plain form (one int value) and the vector form (eight values, one per
// 16-bit lane of a simd::U16x8).
#pragma once
#include <cstdint>

#include "render/framebuffer.h"
#include "render/simd.h"

constexpr int PlasmaCycle = 128;
constexpr int PlasmaWindowWidth = 320;
constexpr int PlasmaWindowHeight = 200;
constexpr int PlasmaWindowPixels = PlasmaWindowWidth * PlasmaWindowHeight;
enum PlasmaStoreUsers { PlasmaStoreNobody, PlasmaStoreImagePlasma, PlasmaStoreBluePlasma };

// Allocates the store (once; its pages are only touched as frames are
// recorded); a failed allocation leaves the plasmas working every frame out.
void plasmaStoreInit();
// Frees the store; nobody uses it then.
void plasmaStoreRelease();

// The values of frame cycleFrame of user's cycle. workOut says whether the
// caller must work them out into the returned array (they then count as
// recorded); without a store it always must, into a scratch frame.
uint8_t* plasmaStoreFrame(int user, int cycleFrame, bool& workOut);

// One frame's window values painted with the window's top left pixel at
// FrameBuffer index start, value by value.
template <typename Palette>
void paintPlasmaWindowPlain(const uint8_t* values, int start, Palette palette)
{
    uint16_t* row = FrameBuffer + start;
    for (int y = 0; y < PlasmaWindowHeight; ++y) {
        for (int x = 0; x < PlasmaWindowWidth; ++x)
            row[x] = static_cast<uint16_t>(palette(static_cast<int>(values[x])));
        values += PlasmaWindowWidth;
        row += ScreenWidth;
    }
}

#if ORVANTH_VECTORS
// The same, sixteen values a step, widened to two vectors of eight lanes.
template <typename Palette>
void paintPlasmaWindowVector(const uint8_t* values, int start, Palette palette)
{
    uint16_t* row = FrameBuffer + start;
    for (int y = 0; y < PlasmaWindowHeight; ++y) {
        for (int x = 0; x < PlasmaWindowWidth; x += 16) {
            const simd::U8x16 v = simd::load<simd::U8x16>(values + x);
            simd::store(row + x, palette(simd::widenLow(v)));
            simd::store(row + x + 8, palette(simd::widenHigh(v)));
        }
        values += PlasmaWindowWidth;
        row += ScreenWidth;
    }
}
#endif

// In the form that draws (render/simd.h).
template <typename Palette>
void paintPlasmaWindow(const uint8_t* values, int start, Palette palette)
{
#if ORVANTH_VECTORS
    if (kernelForm() != KernelForm::Plain) {
        paintPlasmaWindowVector(values, start, palette);
        return;
    }
#endif
    paintPlasmaWindowPlain(values, start, palette);
}
