// The sphere-path tube scene: circle outlines, orbit centres, and its first
// two frames against the same steps done by hand.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "driver/images.h"
#include "render/circle.h"
#include "render/tube.h"
#include "scenes/sphere_tube.h"
#include "support/frame_checksum.h"
#include "support/frame_fixture.h"

namespace {

constexpr uint16_t Sentinel = 0x5555;

std::set<std::pair<int, int>> changedPixels(const TestFrame& frame, uint16_t background)
{
    std::set<std::pair<int, int>> changed;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (frame.at(x, y) != background)
                changed.insert({x, y});
    return changed;
}

TEST(DrawCircle, RadiusTwoPixels)
{
    TestFrame frame(0xFFFF);
    drawCircle(100, 50, 512, 0x1234);
    const std::set<std::pair<int, int>> expected = {
        {100, 52}, {100, 48}, {102, 50}, {98, 50}, {101, 52}, {99, 52},
        {101, 48}, {99, 48},  {102, 51}, {98, 51}, {102, 49}, {98, 49}};
    EXPECT_EQ(changedPixels(frame, 0xFFFF), expected);
    EXPECT_EQ(frame.at(101, 52), 0x1234);
}

TEST(DrawCircle, BelowOnePixelOnlyTheCentre)
{
    TestFrame frame(0xFFFF);
    drawCircle(300, 200, 255, 0);
    const std::set<std::pair<int, int>> expected = {{300, 200}};
    EXPECT_EQ(changedPixels(frame, 0xFFFF), expected);
}

TEST(DrawCircle, FractionalRadiiGiveDifferentOutlines)
{
    std::vector<std::set<std::pair<int, int>>> outlines;
    for (int radius : {15360, 15488, 15616}) {
        TestFrame frame(0xFFFF);
        drawCircle(320, 240, radius, 0);
        outlines.push_back(changedPixels(frame, 0xFFFF));
    }
    EXPECT_NE(outlines[0], outlines[1]);
    EXPECT_NE(outlines[1], outlines[2]);
    EXPECT_EQ(outlines[0].count({320, 300}), 1u);
    EXPECT_EQ(outlines[1].count({320, 300}), 1u);  // 60.5 still has R = 60 on the axes
    EXPECT_EQ(outlines[2].count({320, 301}), 1u);
}

TEST(CircleClusters, CentresOfTheFirstTwoFrames)
{
    const CircleCentres first = circleClusterCentres(0.0f, 0.0f);
    EXPECT_EQ(first.x1, 544);
    EXPECT_EQ(first.y1, 388);
    EXPECT_EQ(first.x2, 564);
    EXPECT_EQ(first.y2, 388);
    const CircleCentres second = circleClusterCentres(0.034906499f, -0.069812998f);
    EXPECT_EQ(second.x1, 543);
    EXPECT_EQ(second.y1, 388);
    EXPECT_EQ(second.x2, 563);
    EXPECT_EQ(second.y2, 387);
}

struct ScenePictures {
    std::vector<uint16_t> circles = std::vector<uint16_t>(640 * 480);
    std::vector<uint16_t> logo = std::vector<uint16_t>(640 * 480);
    ScenePictures()
    {
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                circles[y * 640 + x] = static_cast<uint16_t>(0x2000 + x * 5 + y * 37);
                // White holes in a pattern, so the key shows.
                logo[y * 640 + x] =
                    ((x / 3 + y / 2) % 2) ? 0xFFFF : static_cast<uint16_t>(0x0841 + x + y * 3);
            }
        }
        CirclesPicture = circles.data();
        LogoPicture = logo.data();
    }
    ~ScenePictures()
    {
        CirclesPicture = nullptr;
        LogoPicture = nullptr;
    }
};

PathPoint sphereAt(float s, const void*) { return spherePath(s, sweepPhase); }

// One frame of the scene done by hand, with the centres, rotation and phase
// the frame is expected to use; the scene's sweepPhase is left alone.
void expectedFrame(Pipeline3D& pipeline, bool first, const CircleCentres& c, float phase)
{
    const float scenePhase = sweepPhase;
    sweepPhase = phase;
    if (first)
        fillRect(38400, 640, 360, 0xFFFF);
    clearDepthBuffer();
    fillRect(185 + 120 * 640, 250, 240, 0xFFFF);
    copyRect(FrameBuffer, CirclesPicture, 320, 180, 320, 240, 60);
    for (int radius : {15360, 15488, 15616})
        drawCircle(c.x1, c.y1, radius, 0);
    for (int radius : {10240, 10368, 10496})
        drawCircle(c.x2, c.y2, radius, 0);
    blendRectHalf(FrameBuffer, 525, 341, 115, 67, 0x8DFF);
    copyRectKeyed(FrameBuffer, LogoPicture, 378, 351, 239, 55, 60);
    drawTube(pipeline, sphereAt, nullptr, 140, 191, 255);
    advanceRotation(pipeline, 0.1f, 0.02f, 0.01f);
    sweepPhase = scenePhase;
}

TEST(SphereTubeScene, FirstTwoFrames)
{
    ScenePictures pictures;
    TestFrame expected(Sentinel);
    TestFrame actual(Sentinel);
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.01f);

    sphereTubeInit();
    sphereTubeEnter();
    ASSERT_EQ(sweepPhase, 0.0f);
    actual.use();
    sphereTubeFrame();
    EXPECT_EQ(sweepPhase, 1.0f);
    expected.use();
    expectedFrame(pipeline, true, CircleCentres{544, 388, 564, 388}, 0.0f);
    ASSERT_EQ(actual.pixels, expected.pixels);

    // What the frame shows, beyond matching the steps.
    EXPECT_EQ(actual.at(10, 59), Sentinel);
    EXPECT_EQ(actual.at(10, 60), 0xFFFF);
    EXPECT_EQ(actual.at(450, 200), pictures.circles[260 * 640 + 450]);
    const uint16_t underBox = pictures.circles[405 * 640 + 630];
    EXPECT_EQ(actual.at(630, 345), static_cast<uint16_t>(((underBox >> 1) & 0x7BEF) + 0x42EF));
    EXPECT_EQ(actual.at(612, 380), pictures.logo[440 * 640 + 612]);  // title over the box
    ASSERT_EQ(pictures.logo[440 * 640 + 610], 0xFFFF);                // a hole in the title
    const uint16_t underHole = pictures.circles[440 * 640 + 610];
    EXPECT_EQ(actual.at(610, 380), static_cast<uint16_t>(((underHole >> 1) & 0x7BEF) + 0x42EF));
    EXPECT_EQ(actual.at(544, 448), 0x0000);                           // lowest point of C1's circle

    actual.use();
    sphereTubeFrame();
    EXPECT_EQ(sweepPhase, 2.0f);
    expected.use();
    expectedFrame(pipeline, false, CircleCentres{543, 388, 563, 387}, 1.0f);
    ASSERT_EQ(actual.pixels, expected.pixels);
    sphereTubeRelease();
}

// The checksums are those of a straightforward tube and pipeline (a
// projection and a division per triangle corner, a division per edge and
// per span, a compare per pixel): the fast ones must reproduce every pixel and every depth of
// 400 frames, across the wrap of sweepPhase from 360 to 0 after frame 360.
TEST(SphereTubeScene, FourHundredFramesMatchTheirRecordedChecksums)
{
    const FrameCheckpoint checkpoints[] = {
        {0, 0xa9bb5adcu},   {1, 0x47dd860eu},   {2, 0xfe82cea8u},   {100, 0x1595b5ecu},
        {200, 0x1db94ca6u}, {360, 0x42789367u}, {361, 0xd6ccc71au}, {399, 0xda976d77u},
    };
    ScenePictures pictures;
    TestFrame frame(Sentinel);
    sphereTubeInit();
    sphereTubeEnter();
    expectFrameCheckpoints(checkpoints, sphereTubeFrame);
    EXPECT_EQ(sweepPhase, 39.0f);
    sphereTubeRelease();
}

}  // namespace
