// image_plasma.h - image plasma scene: five pictures with a turning swirl.
//
// The opening section: one of the five pictures of ImageBankPictureList in
// screen rows 90-359, a 320x200 white-and-peach swirl at (300, 120) turning
// about its centre, and a keyed 255x36 strip of the picture drawn over it.
// The module also owns HalfSineTable, which the blue plasma reads.
#pragma once
#include <emmintrin.h>

#include <cstdint>

#include "render/framebuffer.h"

extern uint8_t* HalfSineTable;  // 256 entries, trunc(255*sin(pi*k/256)); read by the blue plasma

// Both plasmas repeat exactly every PlasmaCycle frames and never run at the
// same time, so they share one store of the frames they have worked out: per
// frame of the cycle, one value byte per pixel of the 320x200 window, which
// the plasma's own palette arithmetic turns into colours. Allocated (but not
// touched) by imagePlasmaInit, freed by imagePlasmaRelease. The store holds
// one user's frames at a time; a plasma that finds another user's there
// takes the store over and forgets what was recorded.
constexpr int PlasmaCycle = 128;
constexpr int PlasmaWindowWidth = 320;
constexpr int PlasmaWindowHeight = 200;
constexpr int PlasmaWindowPixels = PlasmaWindowWidth * PlasmaWindowHeight;
enum PlasmaStoreUsers { PlasmaStoreNobody, PlasmaStoreImagePlasma, PlasmaStoreBluePlasma };

// The values of frame cycleFrame of user's cycle. workOut says whether the
// caller must work them out into the returned array (they then count as
// recorded); without a store it always must, into a scratch frame.
uint8_t* plasmaStoreFrame(int user, int cycleFrame, bool& workOut);

// Paints one frame's window values into the FrameBuffer with its top left
// pixel at index start, sixteen pixels a step: colours turns eight values
// (one per 16-bit lane) into eight RGB565 pixels.
template <typename Colours>
inline void paintPlasmaWindow(const uint8_t* values, int start, Colours colours)
{
    const __m128i zero = _mm_setzero_si128();
    uint16_t* row = FrameBuffer + start;
    for (int y = 0; y < PlasmaWindowHeight; ++y) {
        for (int x = 0; x < PlasmaWindowWidth; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), colours(_mm_unpacklo_epi8(v, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x + 8), colours(_mm_unpackhi_epi8(v, zero)));
        }
        values += PlasmaWindowWidth;
        row += ScreenWidth;
    }
}

// Builds AngleTable, RadiusTable and HalfSineTable and allocates the plasma store
// (once; a second call rebuilds in place).
void imagePlasmaInit();
// One frame with picture `selection` (0-4) of ImageBankPictureList.
void imagePlasmaFrame(int selection);
// Frees the three tables and the plasma store.
void imagePlasmaRelease();

// ---- For tests ----------------------------------------------------------------
// The 320x200 window tables, indexed (y + 100)*320 + (x + 160); null before init.
const uint8_t* imagePlasmaAngleTable();
const uint8_t* imagePlasmaRadiusTable();
// Puts the scene back to its program-start state: both phases 0, no picture shown.
void imagePlasmaResetState();
