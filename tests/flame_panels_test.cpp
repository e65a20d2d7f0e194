// flame_panels_test.cpp - tests of the flame panels scene.
//
// The scene's pieces are checked on small fixtures where a fault shows
// plainly (a lone hot cell, a shifted mesh cell, emptied fields so that only
// the sparks remain), and the whole feedback run is pinned by a fingerprint
// so that a faster rewrite of any inner loop must keep every byte and every
// mesh bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "scenes/flame_panels.h"
#include "support/frame_fixture.h"

namespace {

constexpr int W = FlameFieldWidth;

class FlamePanelsTest : public ::testing::Test {
protected:
    TestFrame frame{0x1234};

    void SetUp() override { flamePanelsInit(); }

    static uint8_t* heat() { return flamePanelsHeatField(); }
    static uint8_t* risen() { return flamePanelsRisenField(); }
    static uint8_t* cooling() { return flamePanelsCoolingMap(); }
    static MeshNode& node(int j, int i) { return flamePanelsSpringMesh()[i * MeshColumns + j]; }

    static void clearFields()
    {
        std::memset(heat(), 0, FlameFieldCells);
        std::memset(risen(), 0, FlameFieldCells);
        std::memset(cooling(), 0, FlameFieldCells);
    }
    static void meshAtRest()
    {
        for (int i = 0; i < MeshRows; ++i)
            for (int j = 0; j < MeshColumns; ++j)
                node(j, i) = {16.0f * j, 16.0f * i, 0.0f, 0.0f};
    }
    // A RisenField in which nearby cells, and cells a row apart, differ.
    static void patternRisen()
    {
        for (int k = 0; k < FlameFieldCells; ++k) risen()[k] = static_cast<uint8_t>((k * 7 + k / W * 13) % 251);
    }
    // The six cells of every spark 0..count-1 at this clock.
    static std::set<int> sparkCells(int clock, int count)
    {
        std::set<int> cells;
        for (int i = 0; i < count; ++i) {
            const SparkPoint p = sparkPosition(clock, i);
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 2; ++dx) cells.insert((p.y + dy) * W + p.x + dx);
        }
        return cells;
    }
    static std::set<int> hotHeatCells()
    {
        std::set<int> cells;
        for (int k = 0; k < FlameFieldCells; ++k)
            if (heat()[k] != 0) {
                EXPECT_EQ(heat()[k], 255) << "cell " << k;
                cells.insert(k);
            }
        return cells;
    }
};

TEST_F(FlamePanelsTest, SparkPositions)
{
    struct Case {
        int clock, index, x, y;
    };
    const Case cases[] = {
        {1, 0, 129, 106}, {1, 1, 128, 111}, {1, 2, 126, 116},  // first frame
        {2, 0, 127, 112}, {2, 1, 125, 117}, {2, 2, 123, 122},  // second frame
        {0, 0, 130, 100},                                      // after the wrap from 700
        {700, 0, 95, 115},
    };
    for (const Case& c : cases) {
        const SparkPoint p = sparkPosition(c.clock, c.index);
        EXPECT_EQ(p.x, c.x) << "clock " << c.clock << " spark " << c.index;
        EXPECT_EQ(p.y, c.y) << "clock " << c.clock << " spark " << c.index;
    }
    for (int clock = 0; clock <= 700; ++clock)
        for (int i = 0; i < 513; i += 8) {
            const SparkPoint p = sparkPosition(clock, i);
            ASSERT_TRUE(p.x >= 30 && p.x <= 130 && p.y >= 50 && p.y <= 150) << clock << " " << i;
        }
}

// With every field empty, what the HeatField holds after a frame is exactly
// the sparks that frame stamped.
TEST_F(FlamePanelsTest, FirstFramesStampTheirSparksAfterDrawing)
{
    clearFields();
    flamePanelsFrame();
    FlamePanelsCounters counters = flamePanelsCounters();
    EXPECT_EQ(counters.flameClock, 1);
    EXPECT_EQ(counters.sparkCount, 3);
    EXPECT_EQ(hotHeatCells(), sparkCells(1, 3));
    // Stamped after the panels were drawn: nothing of them on screen yet.
    EXPECT_EQ(frame.at(140 + 129, 140 + 106), 0xFFFF);

    flamePanelsFrame();
    counters = flamePanelsCounters();
    EXPECT_EQ(counters.flameClock, 2);
    EXPECT_EQ(counters.sparkCount, 5);
    for (int cell : sparkCells(2, 5)) EXPECT_EQ(heat()[cell], 255) << "cell " << cell;
    // The first frame's sparks, one rise later, are on screen now.
    EXPECT_NE(frame.at(140 + 129, 140 + 105), 0xFFFF);
}

TEST_F(FlamePanelsTest, Frame256StampsAllSparks)
{
    for (int f = 1; f < 256; ++f) flamePanelsFrame();
    EXPECT_EQ(flamePanelsCounters().sparkCount, 511);
    clearFields();
    flamePanelsFrame();
    const FlamePanelsCounters counters = flamePanelsCounters();
    EXPECT_EQ(counters.flameClock, 256);
    EXPECT_EQ(counters.sparkCount, 513);
    // The curve closes after 360 sparks, so the last ones land on cells of
    // earlier ones: the count shows in the counter, the cells in the field.
    EXPECT_EQ(hotHeatCells(), sparkCells(256, 513));
    flamePanelsFrame();
    EXPECT_EQ(flamePanelsCounters().sparkCount, 513);
}

TEST_F(FlamePanelsTest, ClockWrapsAfter700AndWarpAlternates)
{
    for (int f = 1; f <= 700; ++f) {
        flamePanelsFrame();
        ASSERT_EQ(flamePanelsCounters().warpToggle, f % 2);
    }
    EXPECT_EQ(flamePanelsCounters().flameClock, 700);
    flamePanelsFrame();
    EXPECT_EQ(flamePanelsCounters().flameClock, 0);
    flamePanelsFrame();
    EXPECT_EQ(flamePanelsCounters().flameClock, 1);
}

TEST_F(FlamePanelsTest, LoneHotCellRisesIntoFourCells)
{
    clearFields();
    const int hot = 100 * W + 80;
    heat()[hot] = 255;
    risePass();
    const std::set<int> expected = {hot, hot - W - 1, hot - W + 1, hot - 2 * W};
    for (int k = 0; k < FlameFieldCells; ++k)
        EXPECT_EQ(risen()[k], expected.count(k) ? 63 : 0) << "row " << k / W << " column " << k % W;
}

TEST_F(FlamePanelsTest, RiseStopsAtZeroAndKeepsTheLastTwoRows)
{
    std::memset(heat(), 10, FlameFieldCells);
    std::memset(risen(), 77, FlameFieldCells);
    const std::pair<int, int> coolingToResult[] = {{0, 10}, {9, 1}, {10, 0}, {11, 0}, {79, 0}, {255, 0}};
    for (int k = 0; k < FlameFieldCells; ++k) cooling()[k] = static_cast<uint8_t>(coolingToResult[k % 6].first);
    risePass();
    for (int k = 0; k < FlameFieldCells - 2 * W; ++k)
        ASSERT_EQ(risen()[k], coolingToResult[(k + W) % 6].second) << "cell " << k;
    for (int k = FlameFieldCells - 2 * W; k < FlameFieldCells; ++k) ASSERT_EQ(risen()[k], 77) << "cell " << k;
}

TEST_F(FlamePanelsTest, RampEntriesAndTheirWords)
{
    struct Case {
        int j;
        RampEntry orange;
        uint16_t orangeWord;
        RampEntry blue;
        uint16_t blueWord;
    };
    const Case cases[] = {
        {0, {255, 255, 255}, 0xFFFF, {255, 255, 255}, 0xFFFF},
        {128, {255, 205, 135}, 0xFE70, {197, 223, 255}, 0xC6FF},
        {255, {255, 155, 15}, 0xFCC1, {140, 191, 255}, 0x8DFF},
    };
    for (const Case& c : cases) {
        const RampEntry o = flamePanelsOrangeRamp()[c.j];
        const RampEntry b = flamePanelsBlueRamp()[c.j];
        EXPECT_EQ(o.red, c.orange.red) << c.j;
        EXPECT_EQ(o.green, c.orange.green) << c.j;
        EXPECT_EQ(o.blue, c.orange.blue) << c.j;
        EXPECT_EQ(b.red, c.blue.red) << c.j;
        EXPECT_EQ(b.green, c.blue.green) << c.j;
        EXPECT_EQ(b.blue, c.blue.blue) << c.j;
        EXPECT_EQ(flamePanelsOrangeWords()[c.j], c.orangeWord) << c.j;
        EXPECT_EQ(flamePanelsBlueWords()[c.j], c.blueWord) << c.j;
    }
}

TEST_F(FlamePanelsTest, MeshAfterSetUp)
{
    EXPECT_NEAR(node(1, 1).x, 16.000525, 5e-7);
    EXPECT_NEAR(node(1, 1).y, 16.000532, 5e-7);
    EXPECT_NEAR(node(5, 6).x, 80.00884, 5e-6);
    EXPECT_NEAR(node(5, 6).y, 95.99919, 5e-6);
    for (int i = 0; i < MeshRows; ++i)
        for (int j = 0; j < MeshColumns; ++j) {
            const MeshNode& n = node(j, i);
            EXPECT_EQ(n.vx, 0.0f);
            EXPECT_EQ(n.vy, 0.0f);
            const bool edge = j == 0 || j == MeshColumns - 1 || i == 0 || i == MeshRows - 1;
            if (edge) {
                EXPECT_EQ(n.x, 16.0f * j) << j << "," << i;
                EXPECT_EQ(n.y, 16.0f * i) << j << "," << i;
            } else {
                EXPECT_LE(std::abs(n.x - 16.0f * j), 0.4f);
                EXPECT_LE(std::abs(n.y - 16.0f * i), 0.2f);
            }
        }
}

TEST_F(FlamePanelsTest, SpringsActOnTheNeighbourAndEdgesStayPut)
{
    meshAtRest();
    node(5, 5).x = 81.0f;  // stretches the spring to (4, 5), squeezes the one to (6, 5)
    meshStep();
    EXPECT_GT(node(4, 5).x, 64.0f);  // pulled towards the centre
    EXPECT_GT(node(6, 5).x, 96.0f);  // pushed away from it
    EXPECT_LT(node(5, 5).x, 81.0f);  // and the moved node itself back by both
    for (int f = 0; f < 200; ++f) meshStep();
    for (int i = 0; i < MeshRows; ++i)
        for (int j = 0; j < MeshColumns; ++j)
            if (j == 0 || j == MeshColumns - 1 || i == 0 || i == MeshRows - 1) {
                EXPECT_EQ(node(j, i).x, 16.0f * j) << j << "," << i;
                EXPECT_EQ(node(j, i).y, 16.0f * i) << j << "," << i;
            }
}

TEST_F(FlamePanelsTest, WarpSampleFollowsTheLinearIndex)
{
    // Mesh cell (0, 0) moved to start at y = 10.5, x = 3: a half row in y is
    // 80 cells along the field, so the sample is row 10 column 83.
    meshAtRest();
    node(0, 0) = {3.0f, 10.5f, 0, 0};
    node(1, 0) = {19.0f, 10.5f, 0, 0};
    node(0, 1) = {3.0f, 26.5f, 0, 0};
    node(1, 1) = {19.0f, 26.5f, 0, 0};
    patternRisen();
    std::memset(heat(), 0, FlameFieldCells);
    warpCell(0, 0);
    EXPECT_EQ(heat()[0], risen()[1683]);
    ASSERT_NE(risen()[1683], risen()[10 * W + 3]);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) ASSERT_EQ(heat()[r * W + c], risen()[1683 + r * W + c]) << r << "," << c;
    EXPECT_EQ(heat()[16], 0);  // only the one square is written
    EXPECT_EQ(heat()[16 * W], 0);
}

TEST_F(FlamePanelsTest, MeshAtRestWarpsAsPlainCopy)
{
    meshAtRest();
    patternRisen();
    const std::vector<uint8_t> risenBefore(risen(), risen() + FlameFieldCells);
    std::memset(heat(), 200, FlameFieldCells);
    meshWarp();
    const int meshCells = 192 * W;
    EXPECT_TRUE(std::equal(heat(), heat() + meshCells, risen()));
    EXPECT_TRUE(std::all_of(heat() + meshCells, heat() + FlameFieldCells, [](uint8_t v) { return v == 200; }));
    EXPECT_TRUE(std::equal(risenBefore.begin(), risenBefore.end(), risen()));
}

TEST_F(FlamePanelsTest, BackdropOnEntryAndPanelsThroughTheRamps)
{
    flamePanelsEnter();
    flamePanelsFrame();
    struct Area {
        int x0, y0, x1, y1;  // inclusive
        uint16_t colour;
    };
    // Painted in this order, later ones over earlier ones; the panels go last.
    const Area areas[] = {
        {0, 60, 639, 419, 0xFFFF},    {20, 160, 319, 239, 0x8DFF}, {320, 240, 619, 319, 0xFCC1},
        {137, 137, 302, 342, 0x0000}, {337, 137, 502, 342, 0x0000},
    };
    auto expectedAt = [&](int x, int y) -> int {
        if (x >= 140 && x <= 299 && y >= 140 && y <= 339) return flamePanelsOrangeWords()[risen()[(y - 140) * W + x - 140]];
        if (x >= 340 && x <= 499 && y >= 140 && y <= 339) return flamePanelsBlueWords()[risen()[(y - 140) * W + x - 340]];
        int colour = 0x1234;
        for (const Area& a : areas)
            if (x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1) colour = a.colour;
        return colour;
    };
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(frame.at(x, y), expectedAt(x, y)) << x << "," << y;

    FrameBuffer[200 * ScreenWidth + 10] = 0x0001;  // inside the band, outside the panels
    flamePanelsFrame();
    EXPECT_EQ(frame.at(10, 200), 0x0001);
}

// Rows 198 and 199 of the RisenField keep whatever they hold, so they can
// show every field value through both ramps.
TEST_F(FlamePanelsTest, PanelsShowEveryRampEntry)
{
    for (int k = 0; k < 2 * W; ++k) risen()[198 * W + k] = static_cast<uint8_t>(k * 7);
    flamePanelsFrame();
    for (int k = 0; k < 2 * W; ++k) {
        const int x = k % W, y = 338 + k / W;
        const uint8_t j = static_cast<uint8_t>(k * 7);
        ASSERT_EQ(frame.at(140 + x, y), flamePanelsOrangeWords()[j]) << int(j);
        ASSERT_EQ(frame.at(340 + x, y), flamePanelsBlueWords()[j]) << int(j);
    }
}

TEST_F(FlamePanelsTest, CoolingMapScrollsUpCyclically)
{
    for (int k = 0; k < FlameFieldCells; ++k) cooling()[k] = static_cast<uint8_t>(k / W);
    flamePanelsFrame();
    for (int y = 0; y < FlameFieldHeight; ++y) ASSERT_EQ(cooling()[y * W + 7], (y + 1) % FlameFieldHeight) << y;
}

uint64_t fingerprint(uint64_t h, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

uint64_t sceneFingerprint()
{
    uint64_t h = 0xCBF29CE484222325ull;
    h = fingerprint(h, flamePanelsHeatField(), FlameFieldCells);
    h = fingerprint(h, flamePanelsRisenField(), FlameFieldCells);
    h = fingerprint(h, flamePanelsCoolingMap(), FlameFieldCells);
    // Every position, and the velocities that move anything: edge nodes
    // gather forces that are never used.
    for (int i = 0; i < MeshRows; ++i)
        for (int j = 0; j < MeshColumns; ++j) {
            const MeshNode& n = flamePanelsSpringMesh()[i * MeshColumns + j];
            const bool edge = j == 0 || j == MeshColumns - 1 || i == 0 || i == MeshRows - 1;
            h = fingerprint(h, &n, edge ? 2 * sizeof(float) : sizeof(MeshNode));
        }
    return h;
}

// Regression net for the feedback run: fields and mesh after set-up and after
// a thousand frames (past the clock's wrap and with every spark out).
TEST_F(FlamePanelsTest, FeedbackRunFingerprint)
{
    EXPECT_EQ(sceneFingerprint(), 3327854174556672793ull);
    for (int f = 0; f < 1000; ++f) flamePanelsFrame();
    EXPECT_EQ(sceneFingerprint(), 13241316674665500253ull);
}

}  // namespace
