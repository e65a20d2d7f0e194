// blue_plasma.cpp - blue plasma window with wave bars.
//
// The plasma is the interference of three centres. Rather than three sets of
// tables, one pair of tables twice the window's size (inverse distance and
// angle about its centre, 256 angle units per half-turn) is read through
// three differently placed 320x200 sub-windows. The signed sums of the three
// reads never change from frame to frame, so they are summed once at start-up;
// a pixel's value then depends on nothing but its pair of sums and a few sine
// look-ups, and the palette arithmetic turns the value into a colour. The
// window holds only about 26000 different pairs for its 64000 pixels, so a
// frame works out the value of every pair once and then spreads the values
// over the window. The plasma repeats every 128 frames, so each frame of the
// cycle is worked out only once: its 64000 values go into the plasmas' shared
// frame store (owned by the image plasma), and from then on the frame is a
// stream of value bytes turned into colours eight at a time. The white band,
// the black frame and the gaps between the bars are painted only when the
// argument changes; the FrameBuffer keeps them in between.
#include "scenes/blue_plasma.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/framebuffer.h"
#include "render/show_math.h"
#include "scenes/image_plasma.h"
#include "scenes/plasma_store.h"

namespace {

constexpr int TableWidth = 640;
constexpr int TableHeight = 400;
constexpr int TablePoints = TableWidth * TableHeight;
constexpr int WindowWidth = PlasmaWindowWidth;
constexpr int WindowHeight = PlasmaWindowHeight;
constexpr int WindowLeft = 80;
constexpr int WindowTop = 140;
// The three sub-windows' offsets into the tables; the second one counts negatively.
constexpr int FirstCentre = 38000;
constexpr int SecondCentre = 105120;
constexpr int ThirdCentre = 34000;

uint8_t* PlasmaAngleTable = nullptr;
uint8_t* PlasmaInvRadiusTable = nullptr;

// What a frame needs of a window pixel's pair of sums: the low 8 bits of the
// first minus the second plus the third sub-window entry of each table.
struct PairTerms {
    uint8_t radius;  // of PlasmaInvRadiusTable
    uint8_t angle;   // of PlasmaAngleTable
    uint8_t sum;     // (radius + angle) mod 256
};

// The different pairs of the window, numbered in the order in which a
// row-by-row scan meets them, so that neighbouring pixels mostly read
// neighbouring colours.
uint16_t* PointPair = nullptr;     // per window pixel (u, v) at v*320 + u, the number of its pair
std::vector<PairTerms> Pairs;      // per number, the pair
std::vector<uint8_t> PairValue;    // per number, this frame's plasma value
uint16_t SinePairPlusBoth[32 * 256];  // s5 + s6 of this frame, by m and the angle sum

int radiusPhase = 0;
int anglePhase = 0;
int barPhase = 0;  // degrees

uint8_t* allocateTable(uint8_t* table, size_t size)
{
    return table ? table : static_cast<uint8_t*>(std::malloc(size));
}

}  // namespace

void bluePlasmaInit()
{
    PlasmaAngleTable = allocateTable(PlasmaAngleTable, TablePoints);
    PlasmaInvRadiusTable = allocateTable(PlasmaInvRadiusTable, TablePoints);
    if (!PointPair)
        PointPair = static_cast<uint16_t*>(std::malloc(WindowWidth * WindowHeight * sizeof(uint16_t)));
    if (!PlasmaAngleTable || !PlasmaInvRadiusTable || !PointPair) {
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
            const float theta = static_cast<float>(showAtan2(static_cast<double>(y), static_cast<double>(x)));
            const double raw = static_cast<double>(theta) * 256.0 * 0.3183098861837907 + 128.0;
            PlasmaAngleTable[i] = static_cast<uint8_t>(static_cast<int>(raw) & 0xFF);
        }
    }

    const uint8_t* R = PlasmaInvRadiusTable;
    const uint8_t* A = PlasmaAngleTable;
    std::vector<int> numberOf(256 * 256, -1);
    Pairs.clear();
    i = 0;
    for (int t = 0; t < WindowHeight * TableWidth; t += TableWidth) {
        for (int u = t; u < t + WindowWidth; ++u, ++i) {
            const int radius = (R[u + FirstCentre] - R[u + SecondCentre] + R[u + ThirdCentre]) & 0xFF;
            const int angle = (A[u + FirstCentre] - A[u + SecondCentre] + A[u + ThirdCentre]) & 0xFF;
            int& number = numberOf[radius << 8 | angle];
            if (number < 0) {
                number = static_cast<int>(Pairs.size());
                Pairs.push_back({static_cast<uint8_t>(radius), static_cast<uint8_t>(angle),
                                 static_cast<uint8_t>(radius + angle)});
            }
            PointPair[i] = static_cast<uint16_t>(number);
        }
    }
    PairValue.assign(Pairs.size(), 0);
}

namespace {

// The plasma values c (0-191) of every window pixel at the current phases.
void workOutPlasma(uint8_t* values)
{
    // The phases are folded into copies of the sine table shifted by them, so
    // that the work per pair is plain look-ups. With r and g the pair's sums
    // of radius and angle, a1 = r + radiusPhase and a2 = g + anglePhase:
    //   q  = S[a1 + a2 - anglePhase] + S[a2]   = sinePlusRadius[r + g] + sinePlusAngle[g]
    //   m * 32 = (S[anglePhase + q] & 0xF8) * 32 = maskedPlusAngle[q]
    //   s4 = S[a1 - q + anglePhase]            = sinePlusBoth[r - q]
    //   s5 + s6 = S[radiusPhase + m] + S[radiusPhase + m + a2] = SinePairPlusBoth[m * 32 + g]
    // m has only 32 values, so its two look-ups become one, into one row of
    // 256 angles per m. maskedPlusAngle runs over 512 entries since q is not
    // reduced.
    const uint8_t* S = HalfSineTable;
    uint8_t sinePlusRadius[256], sinePlusAngle[256], sinePlusBoth[256];
    uint16_t maskedPlusAngle[512];
    for (int k = 0; k < 256; ++k) {
        sinePlusRadius[k] = S[(k + radiusPhase) & 0xFF];
        sinePlusAngle[k] = S[(k + anglePhase) & 0xFF];
        sinePlusBoth[k] = S[(k + radiusPhase + anglePhase) & 0xFF];
    }
    for (int k = 0; k < 512; ++k)
        maskedPlusAngle[k] = static_cast<uint16_t>((S[(k + anglePhase) & 0xFF] & 0xF8) << 5);
    uint8_t sineTwice[512];  // S twice over, so that a shifted run of it needs no wrapping
    for (int k = 0; k < 512; ++k)
        sineTwice[k] = S[k & 0xFF];
    for (int m = 0; m < 256; m += 8) {
        const unsigned s5 = S[(m + radiusPhase) & 0xFF];
        const uint8_t* s6 = sineTwice + ((m + radiusPhase + anglePhase) & 0xFF);
        uint16_t* row = SinePairPlusBoth + m * 32;
        for (int g = 0; g < 256; ++g)
            row[g] = static_cast<uint16_t>(s5 + s6[g]);
    }

    const size_t pairs = Pairs.size();
    const PairTerms* pair = Pairs.data();
    uint8_t* value = PairValue.data();
    for (size_t n = 0; n < pairs; ++n) {
        const PairTerms p = pair[n];
        const unsigned q = sinePlusRadius[p.sum] + sinePlusAngle[p.angle];
        const unsigned s4 = sinePlusBoth[(p.radius - q) & 0xFF];
        const unsigned s56 = SinePairPlusBoth[maskedPlusAngle[q] + p.angle];
        value[n] = static_cast<uint8_t>((s4 + s56) >> 2);
    }
    for (int i = 0; i < WindowWidth * WindowHeight; ++i)
        values[i] = value[PointPair[i]];
}

// colour = (128c + 30700) & 0xF800 | ((32c + 48705) & 0xFC00) >> 5 | 0x001F,
// sky blue for c = 0 to lavender for c = 191. Every sum fits in 16 bits, so
// the same arithmetic on 16-bit lanes gives the very same words.
struct BluePalette {
    template <typename Lanes>
    Lanes operator()(Lanes c) const
    {
        return ((128 * c + 30700) & 0xF800) | (((32 * c + 48705) & 0xFC00) >> 5) | 0x001F;
    }
};

void paintPlasma(const uint8_t* values)
{
    paintPlasmaWindow(values, WindowTop * ScreenWidth + WindowLeft, BluePalette{});
}

// This frame's values: from the store if the frame has been recorded, else
// worked out (and recorded). anglePhase is always twice radiusPhase (mod
// 256), so radiusPhase alone places the frame in the cycle.
const uint8_t* plasmaValues()
{
    bool workOut;
    uint8_t* values = plasmaStoreFrame(PlasmaStoreBluePlasma, radiusPhase >> 1, workOut);
    if (workOut)
        workOutPlasma(values);
    return values;
}

void advancePlasmaPhases()
{
    anglePhase = (anglePhase + 4) & 0xFF;
    radiusPhase = (radiusPhase + 2) & 0xFF;
}

void advanceBarPhase()
{
    barPhase += 10;
    if (barPhase > 360)
        barPhase = 0;
}

}  // namespace

void bluePlasmaEnter()
{
    fillRect(60 * ScreenWidth, 640, 360, ColourWhite);
    fillRect(137 * ScreenWidth + 77, 326, 206, 0x0000);
}

void bluePlasmaFrame()
{
    paintPlasma(plasmaValues());
    advancePlasmaPhases();
    waveBars();
}

void bluePlasmaAdvance()
{
    advancePlasmaPhases();
    advanceBarPhase();
}

void waveBars()
{
    const int a = barPhase;
    advanceBarPhase();

    const int colours[2] = {ColourBlue, ColourOrange};
    int e = 0;  // alternates from bar to bar: blue above on the even bars
    for (int k = 0; k < 15; ++k) {
        const int x0 = 480 + 10 * k;
        const int y = static_cast<int>(310.0 + 20.0 * showSin((a + 10 * k) * 0.017453292519943295));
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
    std::free(PointPair);
    PlasmaAngleTable = nullptr;
    PlasmaInvRadiusTable = nullptr;
    PointPair = nullptr;
    Pairs = std::vector<PairTerms>();
    PairValue = std::vector<uint8_t>();
}

const uint8_t* plasmaAngleTable() { return PlasmaAngleTable; }
const uint8_t* plasmaInvRadiusTable() { return PlasmaInvRadiusTable; }

void bluePlasmaPaint(const uint8_t* values) { paintPlasma(values); }

void bluePlasmaRewind()
{
    radiusPhase = 0;
    anglePhase = 0;
    barPhase = 0;
}
