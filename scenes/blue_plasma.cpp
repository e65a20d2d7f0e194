// blue_plasma.cpp - blue plasma window with wave bars.
//
// The plasma is the interference of three centres. Rather than three sets of
// tables, one pair of tables twice the window's size (inverse distance and
// angle about its centre, 256 angle units per half-turn) is read through
// three differently placed 320x200 sub-windows. The signed sums of the three
// reads never change from frame to frame, so they are summed once at start-up
// into two window-sized tables; a pixel is then two table reads, a few sine
// look-ups and a 192-entry palette. The white band, the
// black frame and the gaps between the bars are painted only when the
// argument changes; the FrameBuffer keeps them in between.
#include "scenes/blue_plasma.h"

#include <cmath>
#include <cstdlib>

#include "render/framebuffer.h"
#include "scenes/image_plasma.h"

namespace {

constexpr int TableWidth = 640;
constexpr int TableHeight = 400;
constexpr int TablePoints = TableWidth * TableHeight;
constexpr int WindowWidth = 320;
constexpr int WindowHeight = 200;
constexpr int WindowLeft = 80;
constexpr int WindowTop = 140;
// The three sub-windows' offsets into the tables; the second one counts negatively.
constexpr int FirstCentre = 38000;
constexpr int SecondCentre = 105120;
constexpr int ThirdCentre = 34000;

uint8_t* PlasmaAngleTable = nullptr;
uint8_t* PlasmaInvRadiusTable = nullptr;
// Per window pixel (u, v) at v*320 + u, the low 8 bits of
// first - second + third sub-window entry of each table.
uint8_t* RadiusSumTable = nullptr;
uint8_t* AngleSumTable = nullptr;
uint16_t PlasmaColour[192];  // plasma value c (0-191) -> RGB565, sky blue to lavender

int radiusPhase = 0;
int anglePhase = 0;
int barPhase = 0;  // degrees
int lastPlasmaArgument = 0;

uint8_t* allocateTable(uint8_t* table, size_t size)
{
    return table ? table : static_cast<uint8_t*>(std::malloc(size));
}

}  // namespace

void bluePlasmaInit()
{
    PlasmaAngleTable = allocateTable(PlasmaAngleTable, TablePoints);
    PlasmaInvRadiusTable = allocateTable(PlasmaInvRadiusTable, TablePoints);
    RadiusSumTable = allocateTable(RadiusSumTable, WindowWidth * WindowHeight);
    AngleSumTable = allocateTable(AngleSumTable, WindowWidth * WindowHeight);
    if (!PlasmaAngleTable || !PlasmaInvRadiusTable || !RadiusSumTable || !AngleSumTable) {
        bluePlasmaRelease();
        return;
    }

    int i = 0;
    for (int y = -200; y < 200; ++y) {
        for (int x = -320; x < 320; ++x, ++i) {
            const int squared = x * x + y * y;
            PlasmaInvRadiusTable[i] =
                squared == 0 ? 0
                             : static_cast<uint8_t>(static_cast<int>(2000.0 / std::sqrt(static_cast<double>(squared))) & 0xFF);
            // Single precision before scaling: the diagonals' values depend on it.
            const float theta = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
            const double raw = static_cast<double>(theta) * 256.0 * 0.3183098861837907 + 128.0;
            PlasmaAngleTable[i] = static_cast<uint8_t>(static_cast<int>(raw) & 0xFF);
        }
    }

    const uint8_t* R = PlasmaInvRadiusTable;
    const uint8_t* A = PlasmaAngleTable;
    i = 0;
    for (int t = 0; t < WindowHeight * TableWidth; t += TableWidth) {
        for (int u = t; u < t + WindowWidth; ++u, ++i) {
            RadiusSumTable[i] = static_cast<uint8_t>((R[u + FirstCentre] - R[u + SecondCentre] + R[u + ThirdCentre]) & 0xFF);
            AngleSumTable[i] = static_cast<uint8_t>((A[u + FirstCentre] - A[u + SecondCentre] + A[u + ThirdCentre]) & 0xFF);
        }
    }

    for (int c = 0; c < 192; ++c)
        PlasmaColour[c] =
            static_cast<uint16_t>(((128 * c + 30700) & 0xF800) | (((32 * c + 48705) & 0xFC00) >> 5) | 0x001F);
}

void bluePlasmaFrame(int visit)
{
    if (visit != lastPlasmaArgument) {
        fillRect(60 * ScreenWidth, 640, 360, ColourWhite);
        lastPlasmaArgument = visit;
        fillRect(137 * ScreenWidth + 77, 326, 206, 0x0000);
    }

    // The phases are folded into shifted copies of the sine table, so the
    // per-pixel work is look-ups and adds only.
    const uint8_t* S = HalfSineTable;
    uint8_t sineMinusAngle[256], sinePlusAngle[256], sinePlusRadius[256];
    for (int k = 0; k < 256; ++k) {
        sineMinusAngle[k] = S[(k - anglePhase) & 0xFF];
        sinePlusAngle[k] = S[(k + anglePhase) & 0xFF];
        sinePlusRadius[k] = S[(k + radiusPhase) & 0xFF];
    }

    const uint8_t* radiusSum = RadiusSumTable;
    const uint8_t* angleSum = AngleSumTable;
    uint16_t* row = FrameBuffer + WindowTop * ScreenWidth + WindowLeft;
    for (int v = 0; v < WindowHeight; ++v) {
        for (int u = 0; u < WindowWidth; ++u) {
            const unsigned a1 = (radiusSum[u] + radiusPhase) & 0xFF;
            const unsigned a2 = (angleSum[u] + anglePhase) & 0xFF;
            const unsigned q = sineMinusAngle[(a1 + a2) & 0xFF] + S[a2];
            const unsigned m = sinePlusAngle[q & 0xFF] & 0xF8u;
            const unsigned s4 = sinePlusAngle[(a1 - q) & 0xFF];
            const unsigned s5 = sinePlusRadius[m];
            const unsigned s6 = sinePlusRadius[(m + a2) & 0xFF];
            row[u] = PlasmaColour[(s4 + s5 + s6) >> 2];
        }
        radiusSum += WindowWidth;
        angleSum += WindowWidth;
        row += ScreenWidth;
    }

    anglePhase = (anglePhase + 4) & 0xFF;
    radiusPhase = (radiusPhase + 2) & 0xFF;

    waveBars();
}

void waveBars()
{
    const int a = barPhase;
    barPhase += 10;
    if (barPhase > 360)
        barPhase = 0;

    const int colours[2] = {ColourBlue, ColourOrange};
    int e = 0;  // alternates from bar to bar: blue above on the even bars
    for (int k = 0; k < 15; ++k) {
        const int x0 = 480 + 10 * k;
        const int y = static_cast<int>(310.0 + 20.0 * std::sin((a + 10 * k) * 0.017453292519943295));
        fillBounds(x0, 280, x0 + 8, y - 2, colours[e]);
        fillBounds(x0, y - 2, x0 + 8, y + 2, ColourWhite);
        e = 1 - e;
        fillBounds(x0, y + 2, x0 + 8, 340, colours[e]);
    }
}

void bluePlasmaRelease()
{
    std::free(PlasmaAngleTable);
    std::free(PlasmaInvRadiusTable);
    std::free(RadiusSumTable);
    std::free(AngleSumTable);
    PlasmaAngleTable = nullptr;
    PlasmaInvRadiusTable = nullptr;
    RadiusSumTable = nullptr;
    AngleSumTable = nullptr;
}

const uint8_t* plasmaAngleTable() { return PlasmaAngleTable; }
const uint8_t* plasmaInvRadiusTable() { return PlasmaInvRadiusTable; }

void bluePlasmaResetState()
{
    radiusPhase = 0;
    anglePhase = 0;
    barPhase = 0;
    lastPlasmaArgument = 0;
}
