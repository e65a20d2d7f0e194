// image_plasma.cpp - image plasma scene: five pictures with a turning swirl.
//
// Everything trigonometric is done once at start-up: each window point's
// angle (256 units per turn, clockwise from straight up) and integer radius
// about the window centre, and a half-wave sine of 256 bytes. A frame is then
// nothing but byte look-ups: the swirl value of a pixel mixes its angle and
// radius with two phases through the sine table, and a 192-entry palette
// turns the value into a colour. The picture band is copied only when the
// selection changes; the FrameBuffer keeps it between frames.
#include "scenes/image_plasma.h"

#include <cmath>
#include <cstdlib>

#include "driver/images.h"
#include "render/framebuffer.h"

uint8_t* HalfSineTable = nullptr;

namespace {

constexpr int WindowWidth = 320;
constexpr int WindowHeight = 200;
constexpr int WindowPoints = WindowWidth * WindowHeight;
constexpr int WindowLeft = 300;
constexpr int WindowTop = 120;
constexpr int BandStart = 90 * ScreenWidth;   // pixel (0, 90)
constexpr int BandPixels = 270 * ScreenWidth;  // rows 90-359

uint8_t* AngleTable = nullptr;
uint8_t* RadiusTable = nullptr;
uint16_t SwirlColour[192];  // swirl value v (0-191) -> RGB565, white to peach

int phaseA = 0;
int phaseB = 0;
int shownPicture = -1;

uint8_t* allocateTable(uint8_t* table, size_t size)
{
    return table ? table : static_cast<uint8_t*>(std::malloc(size));
}

}  // namespace

void imagePlasmaInit()
{
    AngleTable = allocateTable(AngleTable, WindowPoints);
    RadiusTable = allocateTable(RadiusTable, WindowPoints);
    HalfSineTable = allocateTable(HalfSineTable, 256);
    if (!AngleTable || !RadiusTable || !HalfSineTable) {
        imagePlasmaRelease();
        return;
    }

    int i = 0;
    for (int y = -100; y < 100; ++y) {
        for (int x = -160; x < 160; ++x, ++i) {
            // The angle goes through single precision before it is scaled:
            // the table's values on the diagonals depend on that rounding.
            const float theta = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
            const double raw = static_cast<double>(theta) * 128.0 * 0.3183098861837907 + 64.0;
            AngleTable[i] = static_cast<uint8_t>(static_cast<int>(raw) & 0xFF);
            RadiusTable[i] = static_cast<uint8_t>(static_cast<int>(std::sqrt(static_cast<double>(x * x + y * y))) & 0xFF);
        }
    }

    for (int k = 0; k < 256; ++k)
        HalfSineTable[k] = static_cast<uint8_t>(std::abs(static_cast<int>(std::sin(k * 0.01227184630308513) * 255.0)));

    for (int v = 0; v < 192; ++v)
        SwirlColour[v] = static_cast<uint16_t>(0xF800 | (((0xFFFF - 128 * v) & 0xFC00) >> 5) |
                                               (((0xFFFF - 240 * v) & 0xF800) >> 11));
}

void imagePlasmaFrame(int selection)
{
    if (selection != shownPicture) {
        copyPixels(FrameBuffer + BandStart, ImageBankPictureList[selection] + BandStart, BandPixels);
        shownPicture = selection;
    }

    // The three phase offsets of the swirl are folded into copies of the
    // sine table shifted by them, so the per-pixel work is plain look-ups.
    const uint8_t* S = HalfSineTable;
    uint8_t sineMinusA[256], sinePlusA[256], sinePlusB[256];
    for (int k = 0; k < 256; ++k) {
        sineMinusA[k] = S[(k - phaseA) & 0xFF];
        sinePlusA[k] = S[(k + phaseA) & 0xFF];
        sinePlusB[k] = S[(k + phaseB) & 0xFF];
    }

    const uint8_t* angle = AngleTable;
    const uint8_t* radius = RadiusTable;
    uint16_t* row = FrameBuffer + WindowTop * ScreenWidth + WindowLeft;
    for (int r = 0; r < WindowHeight; ++r) {
        for (int c = 0; c < WindowWidth; ++c) {
            const unsigned a = angle[c];
            const unsigned d = radius[c];
            const unsigned s1 = sineMinusA[(a + d) & 0xFF];
            const unsigned m = sinePlusA[(S[d] + s1) & 0xFF] & 0xF8u;
            const unsigned t1 = sinePlusA[(a - d) & 0xFF];
            const unsigned t2 = sinePlusB[m];
            const unsigned t3 = sinePlusB[(d + m) & 0xFF];
            row[c] = SwirlColour[(t1 + t2 + t3) >> 2];
        }
        angle += WindowWidth;
        radius += WindowWidth;
        row += ScreenWidth;
    }

    phaseA = (phaseA + 4) & 0xFF;
    phaseB = (phaseB + 2) & 0xFF;

    copyRectKeyed(FrameBuffer, ImageBankPictureList[shownPicture], 300, 253, 255, 36);
}

void imagePlasmaRelease()
{
    std::free(AngleTable);
    std::free(RadiusTable);
    std::free(HalfSineTable);
    AngleTable = nullptr;
    RadiusTable = nullptr;
    HalfSineTable = nullptr;
}

const uint8_t* imagePlasmaAngleTable() { return AngleTable; }
const uint8_t* imagePlasmaRadiusTable() { return RadiusTable; }

void imagePlasmaResetState()
{
    phaseA = 0;
    phaseB = 0;
    shownPicture = -1;
}
