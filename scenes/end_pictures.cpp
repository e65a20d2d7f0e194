// end_pictures.cpp - end pictures: three pictures with a circling checkerboard.
//
// The end picture is copied into the letterbox band only when the
// timeline's argument changes. Each frame waits for the display's refresh,
// so that the checkerboard moves a fixed step per shown frame, and redraws
// the checker window: its squares come from the signs of two circle tables
// read at phases that travel around a circle of radius 60.
#include "scenes/end_pictures.h"

#include <cmath>
#include <cstring>

#include "driver/images.h"
#include "render/framebuffer.h"
#include "render/show_math.h"
#include "scenes/retrace.h"

namespace {

constexpr int BandStart = LetterboxBandTop * ScreenWidth;  // pixel (0, 60)
constexpr int BandPixels = LetterboxBandRows * ScreenWidth;
constexpr int CheckerLeft = 355;
constexpr int CheckerTop = 240;
constexpr int CheckerWidth = 110;
constexpr int CheckerHeight = 90;

float CircleSinTable[4096];
float CircleCosTable[4096];

int checkerStep = 0;

}  // namespace

void circleTablesInit()
{
    for (int n = 0; n < 4096; ++n) {
        // The signs of the entries that should be exactly zero follow the
        // rounding of this product, and the checkerboard's squares follow them.
        const double alpha = n * 0.15707963267948966;
        double sine, cosine;
        showSinCos(alpha, sine, cosine);
        CircleSinTable[n] = static_cast<float>(60.0 * sine);
        CircleCosTable[n] = static_cast<float>(60.0 * cosine);
    }
}

void endPictureEnter(int picture)
{
    const uint16_t* source = picture == 1 ? EndLogo1 : picture == 2 ? EndLogo2 : picture == 3 ? EndLogo3 : nullptr;
    if (source)
        copyPixels(FrameBuffer + BandStart, source, BandPixels);
}

void endPictureFrame()
{
    waitForRetrace();
    checkerWindow();
}

void checkerWindow()
{
    if (++checkerStep > 40)
        checkerStep = 0;
    const int k = checkerStep;
    const int rowPhase = static_cast<int>(530.0 + static_cast<double>(CircleSinTable[k]));
    const int colPhase = static_cast<int>(330.0 + static_cast<double>(CircleCosTable[k]));

    // The squares are the XOR of a row stripe and a column stripe, so every
    // window row is one of two rows: the column stripes, or their inverse.
    uint16_t plain[CheckerWidth], inverted[CheckerWidth];
    for (int u = 0; u < CheckerWidth; ++u) {
        const bool column = CircleCosTable[colPhase + u] > 0.0f;
        plain[u] = column ? ColourOrange : ColourWhite;
        inverted[u] = column ? ColourWhite : ColourOrange;
    }
    uint16_t* row = FrameBuffer + CheckerTop * ScreenWidth + CheckerLeft;
    for (int v = 0; v < CheckerHeight; ++v) {
        const bool stripe = CircleSinTable[rowPhase + v] > 0.0f;
        std::memcpy(row, stripe ? inverted : plain, sizeof plain);
        row += ScreenWidth;
    }
}

const float* circleSinTable() { return CircleSinTable; }
const float* circleCosTable() { return CircleCosTable; }

void endPicturesRewind()
{
    endPicturesSetForTests(0);
}

void endPicturesSetForTests(int step)
{
    checkerStep = step;
}
