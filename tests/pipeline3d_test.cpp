// The triangle pipeline: culling, size test, shade, edge stepping, spans,
// depth test, and the projection of the rotated world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/pipeline3d.h"
#include "render/show_math.h"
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

// A clip rectangle only drops pixels: drawn with and without one, each
// triangle leaves every pixel and depth entry inside the rectangle the same,
// and outside it nothing changes at all. The frame and the depths start as
// uneven patterns, so that the depth test passes at some pixels and fails
// at others, and a lane written back with the wrong contents shows. Both
// entry points are used (drawTriangle and the mesh path), and the wide
// spans cross the rectangle's sides somewhere inside a group of eight.
struct ClipCase {
    const char* name;
    ScreenVertex p0, p1, p2;
    float shadeScale;
    ClipRect clip;
    bool crossesClip;  // the whole-screen triangle has pixels on both sides
};

uint16_t patternPixel(int x, int y)
{
    return static_cast<uint16_t>(0x1234 + x * 37 + y * 1021);
}

int16_t patternDepth(int x, int y)
{
    return static_cast<int16_t>(((x * 7 + y * 13) % 41) * 40 - 1);
}

void fillPatterns()
{
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            FrameBuffer[y * ScreenWidth + x] = patternPixel(x, y);
            DepthBuffer[y * ScreenWidth + x] = patternDepth(x, y);
        }
}

ProjectedVertex projected(const ScreenVertex& p)
{
    return ProjectedVertex{p, RasterVertex{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y),
                                           static_cast<int32_t>(65536.0 / p.depth)}};
}

void drawClipCase(const ClipCase& c, const ClipRect& clip, bool throughMesh)
{
    Pipeline3D pipeline;
    pipelineInit(pipeline, c.shadeScale);
    pipeline.clip = clip;
    if (throughMesh) {
        const ProjectedVertex vertices[3] = {projected(c.p0), projected(c.p1), projected(c.p2)};
        const uint16_t corners[1][3] = {{0, 1, 2}};
        drawProjectedTriangles(pipeline, vertices, corners, 1, 200, 150, 90);
    } else {
        drawTriangle(pipeline, c.p0, c.p1, c.p2, 200, 150, 90);
    }
    pipelineRelease(pipeline);
}

TEST(DrawTriangle, ClipLeavesEveryPixelInsideUnchangedAndNothingOutside)
{
    Pipeline3D fresh;
    pipelineInit(fresh, 0.01f);
    EXPECT_EQ(fresh.clip.left, 0);
    EXPECT_EQ(fresh.clip.top, 0);
    EXPECT_EQ(fresh.clip.right, 639);
    EXPECT_EQ(fresh.clip.bottom, 479);

    const ClipCase cases[] = {
        {"wide, through both sides of an odd rectangle", {12.3f, 101.7f, 30}, {631.6f, 133.2f, 80},
         {301.9f, 407.4f, 45}, 0.001f, {137, 83, 500, 301}, true},
        {"both sides inside one group of eight", {3.5f, 20.2f, 50}, {636.1f, 44.8f, 35}, {333.3f, 470.6f, 60},
         0.001f, {203, 150, 207, 260}, true},
        {"one pixel", {3.5f, 20.2f, 50}, {636.1f, 44.8f, 35}, {333.3f, 470.6f, 60}, 0.001f,
         {318, 241, 318, 241}, true},
        {"one column, the whole height", {3.5f, 20.2f, 50}, {636.1f, 44.8f, 35}, {333.3f, 470.6f, 60}, 0.001f,
         {421, 0, 421, 479}, true},
        {"one row, the whole width", {3.5f, 20.2f, 50}, {636.1f, 44.8f, 35}, {333.3f, 470.6f, 60}, 0.001f,
         {0, 199, 639, 199}, true},
        // Rows only, as the tubes clip: A above the top, C below the bottom,
        // B in between, so both parts start and end at the rectangle.
        {"the band's rows cut both parts", {320.4f, 41.9f, 40}, {517.2f, 240.5f, 70}, {122.8f, 437.3f, 25},
         0.001f, {0, 60, 639, 419}, true},
        {"the pyramid's rectangle, right side only", {145.2f, 70.6f, 10}, {494.9f, 180.1f, 14},
         {300.3f, 414.8f, 8}, 0.001f, {140, 60, 489, 419}, true},
        {"flat top across the left side", {30.6f, 200.2f, 30}, {250.1f, 200.9f, 50}, {140.4f, 331.7f, 20},
         0.001f, {101, 50, 639, 479}, true},
        {"flat bottom across the top", {60.5f, 15.5f, 30}, {300.5f, 90.5f, 50}, {10.5f, 90.5f, 20}, 0.001f,
         {0, 47, 639, 479}, true},
        // One column or row over each side of a flat-top triangle whose
        // spans reach columns 200-300 and rows 100-199: the reach of the
        // spans is decided exactly at the rectangle's edges.
        {"one column past the right side", {200.5f, 100.5f, 30}, {300.5f, 100.9f, 40}, {220.5f, 200.5f, 20},
         0.001f, {150, 50, 299, 300}, true},
        {"one column past the left side", {200.5f, 100.5f, 30}, {300.5f, 100.9f, 40}, {220.5f, 200.5f, 20},
         0.001f, {201, 50, 400, 300}, true},
        {"one row past the top", {200.5f, 100.5f, 30}, {300.5f, 100.9f, 40}, {220.5f, 200.5f, 20}, 0.001f,
         {150, 101, 400, 300}, true},
        {"one row past the bottom", {200.5f, 100.5f, 30}, {300.5f, 100.9f, 40}, {220.5f, 200.5f, 20}, 0.001f,
         {150, 50, 400, 198}, true},
        {"wholly inside, touching all four sides", {200.5f, 100.5f, 30}, {300.5f, 100.9f, 40},
         {220.5f, 200.5f, 20}, 0.001f, {200, 100, 300, 199}, false},
        {"wholly inside", {200.5f, 150.5f, 30}, {260.5f, 170.5f, 50}, {220.5f, 230.5f, 20}, 0.001f,
         {101, 50, 400, 300}, false},
        {"wholly left of it", {10.5f, 150.5f, 30}, {90.5f, 170.5f, 50}, {40.5f, 230.5f, 20}, 0.001f,
         {101, 50, 400, 300}, false},
        {"wholly below it", {200.5f, 350.5f, 30}, {260.5f, 370.5f, 50}, {220.5f, 430.5f, 20}, 0.001f,
         {101, 50, 400, 300}, false},
        // Two vertices on one pixel with far apart keys: the flat top's ends
        // step with each other's key slopes, out of 16 bits, so the lower
        // part is drawn a pixel at a time.
        {"degenerate, drawn a pixel at a time, cut by the top and the left", {600.2f, 100.3f, 40},
         {600.7f, 100.8f, 2.1f}, {300.5f, 300.5f, 2.1f}, 0.001f, {451, 150, 639, 479}, true},
        {"degenerate, drawn a pixel at a time, cut by the bottom and the right", {600.2f, 100.3f, 40},
         {600.7f, 100.8f, 2.1f}, {300.5f, 300.5f, 2.1f}, 0.001f, {0, 0, 580, 250}, true},
    };
    for (const ClipCase& c : cases) {
        for (const bool throughMesh : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (throughMesh ? ", mesh" : ", drawTriangle"));
            TestFrame whole;
            fillPatterns();
            drawClipCase(c, WholeScreenClip, throughMesh);
            const std::vector<uint16_t> wholePixels = whole.snapshot();
            const std::vector<int16_t> wholeDepths = whole.depth;

            TestFrame clipped(0, 2);
            fillPatterns();
            drawClipCase(c, c.clip, throughMesh);

            int changedInside = 0, changedOutside = 0;
            for (int y = 0; y < ScreenHeight; ++y) {
                for (int x = 0; x < ScreenWidth; ++x) {
                    const int i = y * ScreenWidth + x;
                    const bool inside =
                        x >= c.clip.left && x <= c.clip.right && y >= c.clip.top && y <= c.clip.bottom;
                    const bool changed = wholePixels[i] != patternPixel(x, y) || wholeDepths[i] != patternDepth(x, y);
                    (inside ? changedInside : changedOutside) += changed;
                    if (inside) {
                        ASSERT_EQ(clipped.at(x, y), wholePixels[i]) << x << ", " << y;
                        ASSERT_EQ(clipped.depth[i], wholeDepths[i]) << x << ", " << y;
                    } else {
                        ASSERT_EQ(clipped.at(x, y), patternPixel(x, y)) << x << ", " << y;
                        ASSERT_EQ(clipped.depth[i], patternDepth(x, y)) << x << ", " << y;
                    }
                }
            }
            // The rows beside the frame are no one's to write.
            EXPECT_TRUE(clipped.guardsHold(0));
            if (c.crossesClip) {
                EXPECT_GT(changedInside, 0);
                EXPECT_GT(changedOutside, 0);
            } else {
                EXPECT_GT(changedInside + changedOutside, 0);
            }
        }
    }
}

// The next clear still covers whatever a clipped triangle wrote.
TEST(DrawTriangle, TheNextClearResetsWhatAClippedTriangleWrote)
{
    TestFrame frame(Background);
    clearDepthBuffer();
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.001f);
    pipeline.clip = ClipRect{137, 83, 500, 301};
    drawTriangle(pipeline, {12.3f, 101.7f, 30}, {631.6f, 133.2f, 80}, {301.9f, 407.4f, 45}, 200, 100, 50);
    pipeline.clip = ClipRect{451, 150, 639, 479};
    drawTriangle(pipeline, {600.2f, 100.3f, 40}, {600.7f, 100.8f, 2.1f}, {300.5f, 300.5f, 2.1f}, 200, 100, 50);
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
    EXPECT_EQ(pipeline.matrix.m[2], static_cast<float>(-showSin(0.5)));
    const ScreenVertex v = projectPoint(pipeline, 100, 0, 0, 200, 100);
    EXPECT_FLOAT_EQ(v.depth, static_cast<float>(200 + 100 * showSin(0.5)));
    EXPECT_FLOAT_EQ(v.x, static_cast<float>(100 * showCos(0.5) * (100 / v.depth) + 320));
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
