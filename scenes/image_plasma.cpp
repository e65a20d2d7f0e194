// image_plasma.cpp - image plasma scene: five pictures with a turning swirl.
//
// Everything trigonometric is done once at start-up: each window point's
// angle (256 units per turn, clockwise from straight up) and integer radius
// about the window centre, and a half-wave sine of 256 bytes. A frame is then
// nothing but byte look-ups: the swirl value of a pixel mixes its angle and
// radius with two phases through the sine table, and the palette arithmetic
// turns the value into a colour. Since a pixel's value depends on nothing
// but its (radius, angle) pair, and the window holds only about 30000
// different pairs for its 64000 pixels, a frame works out the value of every
// pair once and then spreads the values over the window. The swirl repeats
// every 128 frames, so each frame of the cycle is worked out only once: its
// 64000 values go into the plasmas' shared frame store, and from then on the
// frame is a stream of value bytes turned into colours eight at a time. The
// picture band is copied only when the selection changes; the FrameBuffer
// keeps it between frames.
#include "scenes/image_plasma.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "driver/images.h"
#include "render/framebuffer.h"
#include "render/show_math.h"
#include "scenes/plasma_store.h"

uint8_t* HalfSineTable = nullptr;

namespace {

constexpr int WindowWidth = PlasmaWindowWidth;
constexpr int WindowHeight = PlasmaWindowHeight;
constexpr int WindowPoints = WindowWidth * WindowHeight;
constexpr int WindowLeft = 300;
constexpr int WindowTop = 120;
constexpr int BandStart = 90 * ScreenWidth;   // pixel (0, 90)
constexpr int BandPixels = 270 * ScreenWidth;  // rows 90-359

uint8_t* AngleTable = nullptr;
uint8_t* RadiusTable = nullptr;

// What a frame needs of a (radius d, angle a) pair, worked out once.
struct PairTerms {
    uint8_t sum;         // (a + d) mod 256
    uint8_t difference;  // (a - d) mod 256
    uint8_t radius;      // d
    uint8_t radiusSine;  // HalfSineTable[d]
};

// The different pairs of the window, numbered in the order in which a
// row-by-row scan meets them, so that neighbouring pixels mostly read
// neighbouring colours.
uint16_t* PointPair = nullptr;     // per window point, the number of its pair
std::vector<PairTerms> Pairs;      // per number, the pair
std::vector<uint8_t> PairValue;    // per number, this frame's swirl value
uint16_t SinePairPlusB[32 * 256];  // t2 + t3 of this frame, by m and the radius

int phaseA = 0;
int phaseB = 0;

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
    if (!PointPair)
        PointPair = static_cast<uint16_t*>(std::malloc(WindowPoints * sizeof(uint16_t)));
    plasmaStoreInit();
    if (!AngleTable || !RadiusTable || !HalfSineTable || !PointPair) {
        imagePlasmaRelease();
        return;
    }

    int i = 0;
    for (int y = -100; y < 100; ++y) {
        for (int x = -160; x < 160; ++x, ++i) {
            // The angle goes through single precision before it is scaled:
            // the table's values on the diagonals depend on that rounding.
            const float theta = static_cast<float>(showAtan2(static_cast<double>(y), static_cast<double>(x)));
            const double raw = static_cast<double>(theta) * 128.0 * 0.3183098861837907 + 64.0;
            AngleTable[i] = static_cast<uint8_t>(static_cast<int>(raw) & 0xFF);
            RadiusTable[i] = static_cast<uint8_t>(static_cast<int>(std::sqrt(static_cast<double>(x * x + y * y))) & 0xFF);
        }
    }

    for (int k = 0; k < 256; ++k)
        HalfSineTable[k] = static_cast<uint8_t>(std::abs(static_cast<int>(showSin(k * 0.01227184630308513) * 255.0)));

    std::vector<int> numberOf(256 * 256, -1);
    Pairs.clear();
    for (i = 0; i < WindowPoints; ++i) {
        const int a = AngleTable[i];
        const int d = RadiusTable[i];
        int& number = numberOf[d << 8 | a];
        if (number < 0) {
            number = static_cast<int>(Pairs.size());
            Pairs.push_back({static_cast<uint8_t>(a + d), static_cast<uint8_t>(a - d), static_cast<uint8_t>(d),
                             HalfSineTable[d]});
        }
        PointPair[i] = static_cast<uint16_t>(number);
    }
    PairValue.assign(Pairs.size(), 0);
}

namespace {

// The swirl values v (0-191) of every window point at the current phases.
void workOutSwirl(uint8_t* values)
{
    // The phases are folded into copies of the sine table shifted by them,
    // so that the work per pair is plain look-ups:
    //   s1 = S[a + d - phaseA]                      = sineMinusA[a + d]
    //   m * 32 = (S[S[d] + s1 + phaseA] & 0xF8) * 32 = maskedPlusA[S[d] + s1]
    //   t1 = S[a - d + phaseA]                      = sinePlusA[a - d]
    //   t2 + t3 = S[m + phaseB] + S[d + m + phaseB] = SinePairPlusB[m * 32 + d]
    // m has only 32 values, so its two look-ups become one, into one row of
    // 256 radii per m. maskedPlusA runs over 512 entries so that S[d] + s1
    // needs no wrapping.
    const uint8_t* S = HalfSineTable;
    uint8_t sineMinusA[256], sinePlusA[256];
    uint16_t maskedPlusA[512];
    for (int k = 0; k < 256; ++k) {
        sineMinusA[k] = S[(k - phaseA) & 0xFF];
        sinePlusA[k] = S[(k + phaseA) & 0xFF];
    }
    for (int k = 0; k < 512; ++k)
        maskedPlusA[k] = static_cast<uint16_t>((S[(k + phaseA) & 0xFF] & 0xF8) << 5);
    uint8_t sineTwice[512];  // S twice over, so that a shifted run of it needs no wrapping
    for (int k = 0; k < 512; ++k)
        sineTwice[k] = S[k & 0xFF];
    for (int m = 0; m < 256; m += 8) {
        const unsigned t2 = S[(m + phaseB) & 0xFF];
        const uint8_t* t3 = sineTwice + ((m + phaseB) & 0xFF);
        uint16_t* row = SinePairPlusB + m * 32;
        for (int d = 0; d < 256; ++d)
            row[d] = static_cast<uint16_t>(t2 + t3[d]);
    }

    const size_t pairs = Pairs.size();
    const PairTerms* pair = Pairs.data();
    uint8_t* value = PairValue.data();
    for (size_t n = 0; n < pairs; ++n) {
        const PairTerms p = pair[n];
        const unsigned t1 = sinePlusA[p.difference];
        const unsigned t23 = SinePairPlusB[maskedPlusA[p.radiusSine + sineMinusA[p.sum]] + p.radius];
        value[n] = static_cast<uint8_t>((t1 + t23) >> 2);
    }
    for (int i = 0; i < WindowPoints; ++i)
        values[i] = value[PointPair[i]];
}

// colour = 0xF800 | ((0xFFFF - 128v) & 0xFC00) >> 5 | (0xFFFF - 240v) >> 11,
// white for v = 0 to peach for v = 191. Every product fits in 16 bits, so
// the same arithmetic on 16-bit lanes gives the very same words.
struct SwirlPalette {
    template <typename Lanes>
    Lanes operator()(Lanes v) const
    {
        return 0xF800 | (((0xFFFF - 128 * v) & 0xFC00) >> 5) | ((0xFFFF - 240 * v) >> 11);
    }
};

void paintSwirl(const uint8_t* values)
{
    paintPlasmaWindow(values, WindowTop * ScreenWidth + WindowLeft, SwirlPalette{});
}

// This frame's values: from the store if the frame has been recorded, else
// worked out (and recorded). phaseA is always twice phaseB (mod 256), so
// phaseB alone places the frame in the cycle.
const uint8_t* swirlValues()
{
    bool workOut;
    uint8_t* values = plasmaStoreFrame(PlasmaStoreImagePlasma, phaseB >> 1, workOut);
    if (workOut)
        workOutSwirl(values);
    return values;
}

}  // namespace

void imagePlasmaEnter(int selection)
{
    copyPixels(FrameBuffer + BandStart, ImageBankPictureList[selection] + BandStart, BandPixels);
}

void imagePlasmaFrame(int selection)
{
    paintSwirl(swirlValues());
    copyRectKeyed(FrameBuffer, ImageBankPictureList[selection], 300, 253, 255, 36, 0);
    imagePlasmaAdvance();
}

void imagePlasmaAdvance()
{
    phaseA = (phaseA + 4) & 0xFF;
    phaseB = (phaseB + 2) & 0xFF;
}

void imagePlasmaRelease()
{
    std::free(AngleTable);
    std::free(RadiusTable);
    std::free(HalfSineTable);
    std::free(PointPair);
    plasmaStoreRelease();
    PointPair = nullptr;
    Pairs = std::vector<PairTerms>();
    PairValue = std::vector<uint8_t>();
    AngleTable = nullptr;
    RadiusTable = nullptr;
    HalfSineTable = nullptr;
}

const uint8_t* imagePlasmaAngleTable() { return AngleTable; }
const uint8_t* imagePlasmaRadiusTable() { return RadiusTable; }

void imagePlasmaPaint(const uint8_t* values) { paintSwirl(values); }

void imagePlasmaRewind()
{
    phaseA = 0;
    phaseB = 0;
}
