// The triangle pipeline: culling, size test, shade, edge stepping, spans,
// depth test, and the projection of the rotated world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/pipeline3d.h"
#include "support/frame_fixture.h"

namespace {

constexpr uint16_t Background = 0x1234;
constexpr int Untouched = -1;  // probe: pixel and depth as before the call
constexpr int AnyColour = -2;  // probe: drawn, colour not checked
constexpr int AnyKey = -1;

struct Probe {
    int x;
    int y;
    int pixel;       // Untouched, AnyColour or the exact RGB565 word
    int key = AnyKey;  // exact DepthBuffer entry when not AnyKey
};

struct TriangleCase {
    const char* name;
    ScreenVertex p0, p1, p2;
    int r, g, b;
    int drawnCount;  // DepthBuffer entries written, or -1 for not counted
    std::vector<Probe> probes;
};

int countWritten(const TestFrame& frame)
{
    int n = 0;
    for (int16_t d : frame.depth)
        n += d != -1;
    return n;
}

TEST(DrawTriangle, WorkedCases)
{
    const TriangleCase cases[] = {
        {"clockwise is drawn", {100, 100, 50}, {140, 100, 50}, {140, 140, 50}, 140, 191, 255, 860,
         // nz = 1600, s = 0.0625, t = 0.9375
         {{130, 110, 0x7D9D}, {100, 100, 0x7D9D}, {140, 100, 0x7D9D}, {139, 139, 0x7D9D},
          {99, 100, Untouched}, {140, 140, Untouched}, {139, 140, Untouched}}},
        {"anticlockwise is culled", {100, 100, 50}, {140, 140, 50}, {140, 100, 50}, 140, 191, 255, 0, {}},
        {"nz = 0 is drawn at full brightness", {10, 10, 10}, {20, 20, 100}, {30, 30, 10}, 140, 191, 255, 20,
         {{10, 10, 0x8DFF, 6553}, {15, 15, 0x8DFF}, {29, 29, 0x8DFF}, {16, 15, Untouched},
          {30, 30, Untouched}}},
        {"full brightness of the peach base colour", {10, 10, 10}, {20, 20, 100}, {30, 30, 10}, 255, 155,
         115, 20, {{12, 12, 0xFCCE}}},
        {"below the size threshold", {5, 5.5f, 50}, {5.1f, 7.5f, 50}, {5, 7.5f, 50}, 255, 255, 255, 0, {}},
        {"just above the size threshold, black but depth written", {5, 5.5f, 50}, {5.2f, 7.5f, 50},
         {5, 7.5f, 50}, 255, 255, 255, 2, {{5, 5, 0x0000, 1310}, {5, 6, 0x0000, 1310}, {5, 7, Untouched}}},
        {"worked shade 0x42EF", {100, 100, 50}, {120, 100, 50}, {120, 110, 50}, 140, 191, 255, 120,
         {{118, 101, 0x42EF}, {100, 100, 0x42EF}, {101, 100, 0x42EF}}},
        {"all vertices on one row", {10, 10, 50}, {20, 10.5f, 50}, {0, 10.9f, 50}, 255, 255, 255, 0, {}},
        {"flat bottom draws only the apex", {10, 10, 50}, {20, 11, 50}, {0, 11, 50}, 255, 255, 255, 1,
         {{10, 10, 0x0000}, {10, 11, Untouched}}},
        // Row 1: left edge at 1.9, right edge at 3.1 pixels, so columns 1 and 2.
        {"span width from the difference of the positions", {2, 0, 50}, {13, 10, 50}, {1, 10, 50}, 255,
         255, 255, -1,
         {{2, 0, 0x2945}, {1, 0, Untouched}, {0, 1, Untouched}, {1, 1, 0x2945}, {2, 1, 0x2945},
          {3, 1, Untouched}, {1, 10, Untouched}}},
        // B and C share a row and a column: the long edge (to the later
        // argument) is the left side, and its keys are the ones written.
        {"equal rows keep the argument order", {10, 10, 10}, {10, 20, 10}, {10, 20, 20}, 255, 255, 255, 10,
         {{10, 10, AnyColour, 6553}, {10, 19, AnyColour, 6553 - 9 * 327}, {10, 20, Untouched}}},
        {"equal rows, the other order", {10, 10, 10}, {10, 20, 20}, {10, 20, 10}, 255, 255, 255, 10,
         {{10, 19, AnyColour, 6553}}},
        {"key 0 beats a cleared entry", {100, 100, 100000}, {120, 100, 100000}, {120, 110, 100000}, 140,
         191, 255, 120, {{110, 101, 0x42EF, 0}}},
    };
    for (const TriangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrame frame(Background);
        clearDepthBuffer();
        Pipeline3D pipeline;
        pipelineInit(pipeline, 0.01f);
        drawTriangle(pipeline, c.p0, c.p1, c.p2, c.r, c.g, c.b);
        if (c.drawnCount >= 0) {
            EXPECT_EQ(countWritten(frame), c.drawnCount);
        }
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "pixel (" << p.x << ", " << p.y << ")");
            const int16_t key = DepthBuffer[p.y * ScreenWidth + p.x];
            if (p.pixel == Untouched) {
                EXPECT_EQ(frame.at(p.x, p.y), Background);
                EXPECT_EQ(key, -1);
                continue;
            }
            EXPECT_NE(key, -1);
            if (p.pixel != AnyColour) {
                EXPECT_EQ(frame.at(p.x, p.y), p.pixel);
            }
            if (p.key != AnyKey) {
                EXPECT_EQ(key, p.key);
            }
        }
        pipelineRelease(pipeline);
    }
}

TEST(DrawTriangle, EqualKeysDoNotOverwriteButNearerOnesDo)
{
    TestFrame frame(Background);
    clearDepthBuffer();
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.01f);
    const ScreenVertex a{100, 100, 50}, b{120, 100, 50}, c{120, 110, 50};
    drawTriangle(pipeline, a, b, c, 140, 191, 255);
    ASSERT_EQ(frame.at(110, 101), 0x42EF);
    const std::vector<uint16_t> before = frame.snapshot();
    drawTriangle(pipeline, a, b, c, 255, 155, 115);
    EXPECT_EQ(frame.snapshot(), before);

    const ScreenVertex nearA{100, 100, 40}, nearB{120, 100, 40}, nearC{120, 110, 40};
    drawTriangle(pipeline, nearA, nearB, nearC, 255, 155, 115);
    EXPECT_EQ(frame.at(110, 101), 0x7A67);  // t = 0.5 of (255, 155, 115)
    EXPECT_EQ(DepthBuffer[101 * ScreenWidth + 110], 65536 / 40);
}

// Two vertices on one pixel: the flat top's left end starts at one vertex's
// key and steps with the slope of the other's edge, out of 16 bits; the
// entry keeps the key's low 16 bits, as for any other key.
TEST(DrawTriangle, DegenerateTopStepsAKeyBeyondSixteenBits)
{
    TestFrame frame(Background);
    clearDepthBuffer();
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.001f);
    drawTriangle(pipeline, {519.832153f, 175.104752f, 4.17856026f}, {639.999023f, 173.454987f, 41.5558052f},
                 {639.999023f, 173.454987f, 2.49144745f}, 200, 100, 50);
    EXPECT_EQ(countWritten(frame), 2);
    EXPECT_EQ(DepthBuffer[173 * ScreenWidth + 639], 26304);
    EXPECT_EQ(DepthBuffer[174 * ScreenWidth + 579], static_cast<int16_t>(26304 + 7053));
    EXPECT_EQ(frame.at(579, 174), 0xCB26);
}

// clearDepthBuffer rewrites only the entries written since the last clear:
// after a whole triangle, a degenerate one (drawn a pixel at a time), and a
// tube-sized run of them, every entry is -1 again.
TEST(DrawTriangle, TheNextClearResetsEveryEntryItWrote)
{
    TestFrame frame(Background);
    clearDepthBuffer();
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.001f);
    drawTriangle(pipeline, {100, 100, 50}, {300, 120, 30}, {150, 400, 60}, 200, 100, 50);
    drawTriangle(pipeline, {519.832153f, 175.104752f, 4.17856026f}, {639.999023f, 173.454987f, 41.5558052f},
                 {639.999023f, 173.454987f, 2.49144745f}, 200, 100, 50);
    for (int i = 0; i < 40; ++i) {
        const float y = 20.0f + 11.0f * i;
        drawTriangle(pipeline, {10, y, 5}, {630, y + 3, 6}, {320, y + 9, 7}, 200, 100, 50);
    }
    ASSERT_NE(std::count(DepthBuffer, DepthBuffer + ScreenPixels, -1), ScreenPixels);
    clearDepthBuffer();
    EXPECT_EQ(std::count(DepthBuffer, DepthBuffer + ScreenPixels, -1), ScreenPixels);
}

// The rasteriser's quotients by multiplication with a tabulated reciprocal:
// every small numerator, and at the top of the domain every remainder, where
// a reciprocal too short or rounded the wrong way would first show.
TEST(ExactQuotient, TruncatesTowardZeroOverItsDomain)
{
    constexpr int32_t Top = (1 << 26) - 1;
    for (int32_t d = 1; d < QuotientDivisorLimit; ++d) {
        for (int32_t n = -4096; n <= 4096; ++n)
            ASSERT_EQ(exactQuotient(n, d), n / d) << n << " / " << d;
        for (int32_t n = Top - 2 * d; n <= Top; ++n) {
            ASSERT_EQ(exactQuotient(n, d), n / d) << n << " / " << d;
            ASSERT_EQ(exactQuotient(-n, d), -n / d) << -n << " / " << d;
        }
    }
}

TEST(ProjectPoint, OriginLandsOnTheScreenCentre)
{
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.01f);
    const ScreenVertex v = projectPoint(pipeline, 0, 0, 0, 200, 100);
    EXPECT_EQ(v.x, 320.0f);
    EXPECT_EQ(v.y, 240.0f);
    EXPECT_EQ(v.depth, 200.0f);
}

TEST(ProjectPoint, PositiveYAngleTurnsPlusXAwayFromTheViewer)
{
    // The Y angle enters the matrix negated: (1, 0, 0) turns towards +z.
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.01f);
    advanceRotation(pipeline, 0.0f, 0.5f, 0.0f);
    EXPECT_EQ(pipeline.matrix.m[2], static_cast<float>(-std::sin(0.5)));
    const ScreenVertex v = projectPoint(pipeline, 100, 0, 0, 200, 100);
    EXPECT_FLOAT_EQ(v.depth, static_cast<float>(200 + 100 * std::sin(0.5)));
    EXPECT_FLOAT_EQ(v.x, static_cast<float>(100 * std::cos(0.5) * (100 / v.depth) + 320));
    EXPECT_EQ(v.y, 240.0f);
}

TEST(AdvanceRotation, AnglesAreSinglePrecisionSums)
{
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.01f);
    float x = 0, y = 0, z = 0;
    for (int k = 0; k < 100; ++k) {
        advanceRotation(pipeline, 0.1f, 0.02f, 0.01f);
        x += 0.1f;
        y += 0.02f;
        z += 0.01f;
    }
    EXPECT_EQ(pipeline.angleX, x);
    EXPECT_EQ(pipeline.angleY, y);
    EXPECT_EQ(pipeline.angleZ, z);
    EXPECT_NEAR(pipeline.angleX, 10.0, 1e-4);
}

}  // namespace
