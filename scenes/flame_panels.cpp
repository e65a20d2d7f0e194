// flame_panels.cpp - flame panels scene: two panels of rising sparks through a spring mesh.
//
// A 160x200 glow field drawn twice through two colour ramps. Each frame the
// heat rises one row (neighbour average minus a scrolling cooling map), the
// result feeds back into the heat either straight or resampled through a
// wobbling spring mesh, and a swarm of sparks on a spherical loop is stamped
// in. The mesh is a feedback system, so every value stored into a node or a
// step variable is rounded to single precision at exactly the places below
// and everything else is done in double: a one-ulp slip in one node would
// change every later frame.
#include "scenes/flame_panels.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/framebuffer.h"
#include "render/show_math.h"
#include "render/simd.h"

namespace {

constexpr int W = FlameFieldWidth;
constexpr int Cells = FlameFieldCells;
constexpr int HalfCells = Cells / 2;
constexpr int MeshNodes = MeshColumns * MeshRows;
constexpr int MeshCell = 16;

constexpr int PanelTop = 140;
constexpr int OrangePanelLeft = 140;
constexpr int BluePanelLeft = 340;

constexpr int ClockLimit = 700;
constexpr int SparkLimit = 512;
// A spark angle index is clock + spark number: at most 700 + 512.
constexpr int SparkAngles = ClockLimit + SparkLimit + 1;
constexpr double DegreeToRadian = 0.017453292;

constexpr double SpringStiffness = 0.0001;
constexpr double Damping = 0.9998;
constexpr double StraightRest = 16.0;
constexpr float DiagonalRest = 22.627424f;

// The three fields share one block: the initial noise of the cooling map
// reads past the end of the RisenField into the start of the CoolingMap.
uint8_t FieldBlock[3 * Cells];
uint8_t* const HeatField = FieldBlock;
uint8_t* const RisenField = FieldBlock + Cells;
uint8_t* const CoolingMap = FieldBlock + 2 * Cells;

MeshNode SpringMesh[MeshNodes];  // node (j, i) at i*MeshColumns + j

RampEntry OrangeRamp[256];
RampEntry BlueRamp[256];
uint16_t OrangeWords[256];
uint16_t BlueWords[256];

double SparkSine[SparkAngles];    // sin(c*K)
double SparkCosine[SparkAngles];  // cos(c*K)

int flameClock = 0;
int sparkCount = 1;
int warpToggle = 0;

uint32_t noiseState = 1;

// Uniform 0-32767: a 32-bit linear congruential generator, bits 16-30.
int nextNoise()
{
    noiseState = noiseState * 1103515245u + 12345u;
    return static_cast<int>((noiseState >> 16) & 0x7FFF);
}

MeshNode& node(int j, int i) { return SpringMesh[i * MeshColumns + j]; }

bool isEdge(int j, int i) { return j == 0 || j == MeshColumns - 1 || i == 0 || i == MeshRows - 1; }

void placeMesh()
{
    float phase1 = 0, phase2 = 0, phase3 = 0, phase4 = 0;
    for (int i = 0; i < MeshRows; ++i) {
        for (int j = 0; j < MeshColumns; ++j) {
            phase1 += 0.081f;
            phase2 += 0.083f;
            phase3 += 0.085f;
            phase4 += 0.087f;
            MeshNode& n = node(j, i);
            if (isEdge(j, i)) {
                n.x = static_cast<float>(MeshCell * j);
                n.y = static_cast<float>(MeshCell * i);
            } else {
                const double p1 = phase1, p2 = phase2, p3 = phase3, p4 = phase4;
                n.x = static_cast<float>(MeshCell * j + 0.4 * showSin(p3 - j) * showCos(p3 + i) *
                                                            showSin(p1 - i) * showCos(p1 + j));
                n.y = static_cast<float>(MeshCell * i + 0.2 * showSin(p2 - j) * showCos(p4 + i) *
                                                            showSin(p4 - i) * showCos(p2 + j));
            }
            n.vx = 0;
            n.vy = 0;
        }
    }
}

void scatterNoise()
{
    constexpr double InverseRange = 3.0518509447574615e-05;  // 1/32767 in single precision
    std::memset(HeatField, 0, 2 * Cells);
    noiseState = 1;
    for (int n = 0; n < 3500; ++n) {
        int value = static_cast<int>(nextNoise() * InverseRange * 255);
        if (value > 254) value = 254;
        int position = static_cast<int>(nextNoise() * InverseRange * 32000);
        if (position > Cells - 1) position = Cells - 1;
        HeatField[position] = static_cast<uint8_t>(value);
    }
}

// The cell, its left and right neighbours and the cell below; rows 1-198.
void smooth(uint8_t* destination, const uint8_t* source)
{
    for (int k = W; k < Cells - W; ++k)
        destination[k] = static_cast<uint8_t>((source[k] + source[k - 1] + source[k + W] + source[k + 1]) >> 2);
}

void swapHalvesInto(uint8_t* destination, const uint8_t* source)
{
    std::memcpy(destination + HalfCells, source, HalfCells);
    std::memcpy(destination, source + HalfCells, HalfCells);
}

void blurNoise()
{
    for (int pass = 0; pass < 12; ++pass) {
        smooth(RisenField, HeatField);
        swapHalvesInto(HeatField, RisenField);
        smooth(HeatField, RisenField);
        swapHalvesInto(RisenField, HeatField);
    }
}

void buildCoolingMap()
{
    uint8_t* cell = CoolingMap;
    for (int y = 0; y < FlameFieldHeight; ++y) {
        const double across = showCos(y * 0.015707963267948967);
        for (int x = 0; x < W; ++x)
            *cell++ = static_cast<uint8_t>(std::abs(static_cast<int>(16 * (showSin(x * 0.019634954084936207) * across))));
    }
    // Ascending on purpose: the last 2000 cells read the CoolingMap's own,
    // already updated, first rows through the block.
    const uint8_t* risen = RisenField;
    for (int k = 0; k < Cells - W; ++k)
        CoolingMap[k] = static_cast<uint8_t>(
            CoolingMap[k] + ((risen[k] + risen[k + 1] + risen[k + W] + risen[k + 2161]) >> 4));
}

uint16_t rgb565(const RampEntry& e)
{
    return static_cast<uint16_t>(((e.red & 0xF8) << 8) | ((e.green & 0xFC) << 3) | (e.blue >> 3));
}

void buildRamps()
{
    for (int j = 0; j < 256; ++j) {
        OrangeRamp[j] = {255, static_cast<uint8_t>(255 - 100.0 * j / 256), static_cast<uint8_t>(255 - 240.0 * j / 256)};
        BlueRamp[j] = {static_cast<uint8_t>(255 - 115.0 * j / 256), static_cast<uint8_t>(255 - 64.0 * j / 256), 255};
        OrangeWords[j] = rgb565(OrangeRamp[j]);
        BlueWords[j] = rgb565(BlueRamp[j]);
    }
    for (int c = 0; c < SparkAngles; ++c) {
        showSinCos(c * DegreeToRadian, SparkSine[c], SparkCosine[c]);
    }
}

void drawBackdrop()
{
    fillRect(38400, 640, 360, ColourWhite);
    fillRect(102420, 300, 80, ColourBlue);
    fillRect(153920, 300, 80, ColourOrange);
    fillRect(87817, 166, 206, 0x0000);
    fillRect(88017, 166, 206, 0x0000);
}

// The panels: every RisenField cell through both ramps' words.
void drawPanelsPlain()
{
    const uint8_t* source = RisenField;
    uint16_t* orange = FrameBuffer + PanelTop * ScreenWidth + OrangePanelLeft;
    uint16_t* blue = FrameBuffer + PanelTop * ScreenWidth + BluePanelLeft;
    for (int y = 0; y < FlameFieldHeight; ++y) {
        for (int x = 0; x < W; ++x) {
            orange[x] = OrangeWords[source[x]];
            blue[x] = BlueWords[source[x]];
        }
        source += W;
        orange += ScreenWidth;
        blue += ScreenWidth;
    }
}

#if ORVANTH_VECTORS
// The same words worked out from the field values, sixteen cells a step in
// 16-bit lanes: for 0 <= x < 256, T(255 - x*j/256) = 255 - ceil(x*j/256)
// = 255 - ((x*j + 255) >> 8), and every product fits in 16 bits.
void drawPanelsVector()
{
    using simd::U16x8;
    const auto channel = [](U16x8 j, uint16_t scale) { return 255 - ((j * scale + 255) >> 8); };
    // (255, 255 - 100j/256, 255 - 240j/256)
    const auto orangeWords = [&](U16x8 j) {
        return 0xF800 | ((channel(j, 100) & 0xFC) << 3) | (channel(j, 240) >> 3);
    };
    // (255 - 115j/256, 255 - 64j/256, 255)
    const auto blueWords = [&](U16x8 j) {
        return ((channel(j, 115) & 0xF8) << 8) | ((channel(j, 64) & 0xFC) << 3) | 0x001F;
    };
    const uint8_t* source = RisenField;
    uint16_t* orange = FrameBuffer + PanelTop * ScreenWidth + OrangePanelLeft;
    uint16_t* blue = FrameBuffer + PanelTop * ScreenWidth + BluePanelLeft;
    for (int y = 0; y < FlameFieldHeight; ++y) {
        for (int x = 0; x < W; x += 16) {
            const simd::U8x16 cells = simd::load<simd::U8x16>(source + x);
            const U16x8 low = simd::widenLow(cells);
            const U16x8 high = simd::widenHigh(cells);
            simd::store(orange + x, orangeWords(low));
            simd::store(orange + x + 8, orangeWords(high));
            simd::store(blue + x, blueWords(low));
            simd::store(blue + x + 8, blueWords(high));
        }
        source += W;
        orange += ScreenWidth;
        blue += ScreenWidth;
    }
}
#endif

void drawPanels()
{
#if ORVANTH_VECTORS
    if (kernelForm() != KernelForm::Plain) {
        drawPanelsVector();
        return;
    }
#endif
    drawPanelsPlain();
}

void scrollCoolingMap()
{
    uint8_t topRow[W];
    std::memcpy(topRow, CoolingMap, W);
    std::memmove(CoolingMap, CoolingMap + W, Cells - W);
    std::memcpy(CoolingMap + Cells - W, topRow, W);
}

void stampSparks()
{
    for (int i = 0; i < sparkCount; ++i) {
        const SparkPoint p = sparkPosition(flameClock, i);
        uint8_t* cell = HeatField + p.y * W + p.x;
        cell[0] = cell[1] = 255;
        cell[W] = cell[W + 1] = 255;
        cell[2 * W] = cell[2 * W + 1] = 255;
    }
}

struct Spring {
    int dj, di;
    double rest;
};

// The eight neighbours in the order the forces are summed: rows of di, then dj.
const Spring Springs[8] = {
    {-1, -1, DiagonalRest}, {0, -1, StraightRest}, {1, -1, DiagonalRest},
    {-1, 0, StraightRest},                          {1, 0, StraightRest},
    {-1, 1, DiagonalRest},  {0, 1, StraightRest},  {1, 1, DiagonalRest},
};

}  // namespace

void flamePanelsInit()
{
    buildRamps();
    flamePanelsRewind();
}

// The fields, the mesh and the counters as the set-up leaves them: every
// frame feeds on the one before, so only this start is known.
void flamePanelsRewind()
{
    std::memset(FieldBlock, 0, sizeof FieldBlock);
    placeMesh();
    scatterNoise();
    blurNoise();
    buildCoolingMap();
    flameClock = 0;
    sparkCount = 1;
    warpToggle = 0;
}

void flamePanelsEnter()
{
    drawBackdrop();
}

void flamePanelsFrame()
{
    if (++flameClock > ClockLimit) flameClock = 0;
    if (sparkCount < SparkLimit) sparkCount += 2;
    risePass();
    if (warpToggle == 0) {
        meshStep();
        std::memcpy(HeatField, RisenField, Cells);
    } else {
        meshWarp();
    }
    warpToggle ^= 1;
    drawPanels();
    scrollCoolingMap();
    stampSparks();
}

void flamePanelsRelease() {}

void risePass()
{
    // Rows 198 and 199 of the RisenField are never written again.
    const uint8_t* heat = HeatField + W;
    const uint8_t* cooling = CoolingMap + W;
    uint8_t* risen = RisenField;
    for (int n = 0; n < Cells - 2 * W; ++n) {
        const int v = ((heat[n - 1] + heat[n + 1] + heat[n + W] + heat[n - W]) >> 2) - cooling[n];
        risen[n] = static_cast<uint8_t>(v > 0 ? v : 0);
    }
}

void meshStep()
{
    for (int i = 1; i < MeshRows - 1; ++i) {
        for (int j = 1; j < MeshColumns - 1; ++j) {
            const MeshNode& centre = node(j, i);
            for (const Spring& s : Springs) {
                MeshNode& n = node(j + s.dj, i + s.di);
                const float dx = static_cast<float>(static_cast<double>(n.x) - centre.x);
                const float dy = static_cast<float>(static_cast<double>(n.y) - centre.y);
                const float d = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
                const float f = static_cast<float>((s.rest - d) * SpringStiffness);
                n.vx = static_cast<float>(n.vx + static_cast<double>(dx) * f);
                n.vy = static_cast<float>(n.vy + static_cast<double>(dy) * f);
            }
        }
    }
    // Edge nodes collect forces too but never move.
    for (int i = 1; i < MeshRows - 1; ++i) {
        for (int j = 1; j < MeshColumns - 1; ++j) {
            MeshNode& n = node(j, i);
            n.x = static_cast<float>(static_cast<double>(n.x) + n.vx);
            n.vx = static_cast<float>(n.vx * Damping);
            n.y = static_cast<float>(static_cast<double>(n.y) + n.vy);
            n.vy = static_cast<float>(n.vy * Damping);
        }
    }
}

void meshWarp()
{
    for (int v = 0; v < MeshRows - 1; ++v)
        for (int u = 0; u < MeshColumns - 1; ++u)
            warpCell(u, v);
}

void warpCell(int u, int v)
{
    const MeshNode& a = node(u, v);
    const MeshNode& b = node(u, v + 1);
    const MeshNode& c = node(u + 1, v);
    const MeshNode& d = node(u + 1, v + 1);
    const float leftStepX = static_cast<float>((static_cast<double>(b.x) - a.x) / MeshCell);
    const float leftStepY = static_cast<float>((static_cast<double>(b.y) - a.y) / MeshCell);
    const float rightStepX = static_cast<float>((static_cast<double>(d.x) - c.x) / MeshCell);
    const float rightStepY = static_cast<float>((static_cast<double>(d.y) - c.y) / MeshCell);
    float leftX = a.x, leftY = a.y;
    float rightX = c.x, rightY = c.y;
    uint8_t* row = HeatField + MeshCell * v * W + MeshCell * u;
    // Single-precision sums of two floats round exactly as the double sum
    // rounded once to single would, so plain float additions serve here.
    for (int r = 0; r < MeshCell; ++r) {
        const float stepX = static_cast<float>((static_cast<double>(rightX) - leftX) / MeshCell);
        const float stepY = static_cast<float>((static_cast<double>(rightY) - leftY) / MeshCell);
        float px = leftX, py = leftY;
        for (int col = 0; col < MeshCell; ++col) {
            row[col] = RisenField[static_cast<int>(160.0 * py + px)];
            px += stepX;
            py += stepY;
        }
        leftX += leftStepX;
        leftY += leftStepY;
        rightX += rightStepX;
        rightY += rightStepY;
        row += W;
    }
}

SparkPoint sparkPosition(int clock, int index)
{
    const int c = clock + index;
    const double alpha = 360 * SparkSine[c] * SparkCosine[clock] + clock;
    const double beta = 360 * SparkCosine[c] * SparkSine[clock];
    const double rho = 50 * showCos(beta * DegreeToRadian);
    double sine, cosine;
    showSinCos(alpha * DegreeToRadian, sine, cosine);
    return {static_cast<int>(rho * cosine + 80), static_cast<int>(rho * sine + 100)};
}

uint8_t* flamePanelsHeatField() { return HeatField; }
uint8_t* flamePanelsRisenField() { return RisenField; }
uint8_t* flamePanelsCoolingMap() { return CoolingMap; }
MeshNode* flamePanelsSpringMesh() { return SpringMesh; }
const RampEntry* flamePanelsOrangeRamp() { return OrangeRamp; }
const RampEntry* flamePanelsBlueRamp() { return BlueRamp; }
const uint16_t* flamePanelsOrangeWords() { return OrangeWords; }
const uint16_t* flamePanelsBlueWords() { return BlueWords; }
FlamePanelsCounters flamePanelsCounters() { return {flameClock, sparkCount, warpToggle}; }

void flamePanelsDrawPanels() { drawPanels(); }
