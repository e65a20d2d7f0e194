// The fractal pyramid: its triangle list, its projection on the first frame,
// and what each frame restores behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "driver/images.h"
#include "render/pipeline3d.h"
#include "scenes/pyramid.h"
#include "support/frame_checksum.h"
#include "support/frame_fixture.h"

namespace {

void expectTriangle(const PyramidTriangle& t, const PyramidVertex (&expected)[3])
{
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t.v[k].x, expected[k].x);
        EXPECT_EQ(t.v[k].y, expected[k].y);
        EXPECT_EQ(t.v[k].z, expected[k].z);
    }
}

TEST(PyramidMesh, EmissionOrderAndLoweredBases)
{
    pyramidInit();
    const PyramidMesh& mesh = pyramidMesh();
    ASSERT_EQ(mesh.count, 3750);
    // The leaf at P0's corner, four levels down: base (8,-8,-8) (8,-8,-7)
    // (7,-8,-7) (7,-8,-8), apex (7.5,-6.75,-7.5).
    expectTriangle(mesh.triangle[0], {{8, -8.1f, -8}, {8, -8.1f, -7}, {7, -8.1f, -7}});
    expectTriangle(mesh.triangle[1], {{8, -8.1f, -8}, {7, -8.1f, -7}, {7, -8.1f, -8}});
    expectTriangle(mesh.triangle[2], {{8, -8, -7}, {8, -8, -8}, {7.5f, -6.75f, -7.5f}});
    expectTriangle(mesh.triangle[5], {{8, -8, -8}, {7, -8, -8}, {7.5f, -6.75f, -7.5f}});
    // The last leaf is the top of the top of ... : its last side ends at the apex.
    expectTriangle(mesh.triangle[3749], {{0.5f, 10.75f, -0.5f}, {-0.5f, 10.75f, -0.5f}, {0, 12, 0}});
    // The second leaf stands on the first one's neighbouring corner M01.
    EXPECT_EQ(mesh.triangle[6].v[0].z, -7.0f);
    // Building again starts from an empty list.
    pyramidInit();
    EXPECT_EQ(pyramidMesh().count, 3750);
    pyramidRelease();
}

TEST(PyramidMesh, FirstFrameProjections)
{
    pyramidInit();
    const PyramidMesh& mesh = pyramidMesh();
    Pipeline3D identity;
    pipelineInit(identity, 0.033333335f);
    const PyramidVertex& apex = mesh.triangle[3749].v[2];
    const ScreenVertex top = projectPoint(identity, apex.x, apex.y, apex.z, 20, 180);
    EXPECT_EQ(top.x, 320.0f);
    EXPECT_EQ(top.y, 132.0f);
    EXPECT_EQ(top.depth, 20.0f);
    const PyramidVertex& corner = mesh.triangle[2].v[1];
    const ScreenVertex base = projectPoint(identity, corner.x, corner.y, corner.z, 20, 180);
    EXPECT_EQ(base.x, 440.0f);
    EXPECT_EQ(base.y, 360.0f);
    EXPECT_EQ(base.depth, 12.0f);
    pyramidRelease();
}

constexpr uint16_t Sentinel = 0x5555;

std::vector<uint16_t> cowPicture()
{
    std::vector<uint16_t> cow(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            cow[y * 640 + x] = static_cast<uint16_t>(0x1000 + x * 3 + y * 1031);
    return cow;
}

TEST(PyramidScene, RestoresShiftedPictureRowsAroundThePyramid)
{
    std::vector<uint16_t> cow = cowPicture();
    CowPicture = cow.data();
    TestFrame frame(Sentinel);
    pyramidInit();
    pyramidEnter();

    // From frame 201 on a corner of the turning pyramid reaches column 490,
    // past the rectangle each frame restores: it is cut off at column 489.
    Pipeline3D turned;
    pipelineInit(turned, 0.033333335f);
    for (int f = 0; f < 201; ++f)
        advanceRotation(turned, 0.01f, 0.076f, 0.023f);
    const PyramidMesh& mesh = pyramidMesh();
    std::vector<ProjectedVertex> corners(static_cast<size_t>(mesh.vertexCount));
    projectVertices(turned, &mesh.vertex[0].x, mesh.vertexCount, 20, 180, corners.data());
    EXPECT_GE(std::max_element(corners.begin(), corners.end(),
                               [](const ProjectedVertex& a, const ProjectedVertex& b) {
                                   return a.raster.x < b.raster.x;
                               })->raster.x,
              490);

    for (int f = 0; f <= 210; ++f) {
        pyramidFrame();
        if (f > 1 && f < 201)
            continue;
        SCOPED_TRACE(f);
        int drawn = 0;
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                const uint16_t p = frame.at(x, y);
                if (DepthBuffer[y * ScreenWidth + x] != -1) {
                    ++drawn;
                    ASSERT_TRUE(x >= 145 && x <= 489 && y >= 65 && y <= 414) << x << ", " << y;
                    continue;
                }
                if (y < 60 || y >= 420)
                    ASSERT_EQ(p, Sentinel) << x << ", " << y;
                else if (x >= 140 && x <= 489)
                    ASSERT_EQ(p, cow[(y - 60) * 640 + x]) << x << ", " << y;
                else
                    ASSERT_EQ(p, cow[y * 640 + x]) << x << ", " << y;
            }
        }
        EXPECT_GT(drawn, 10000);
    }
    // Unrotated on the first frame, the apex lands at (320, 132): the top
    // row of the object is that single pixel.
    frame.fill(Sentinel);
    pyramidInit();
    pyramidFrame();
    EXPECT_NE(DepthBuffer[132 * ScreenWidth + 320], -1);
    for (int x = 0; x < ScreenWidth; ++x) {
        EXPECT_EQ(DepthBuffer[131 * ScreenWidth + x], -1);
        if (x != 320) {
            EXPECT_EQ(DepthBuffer[132 * ScreenWidth + x], -1) << x;
        }
    }
    pyramidRelease();
    CowPicture = nullptr;
}

// The checksums are those of a straightforward pipeline (a projection per
// triangle corner, a division per edge and per span, a compare per pixel):
// the fast one must reproduce every pixel and every depth of 400 turning frames.
// From frame 201 on a corner turns past the restored rectangle and is cut
// off at its edge; the checksums from there on are those of the clipped
// pyramid, whose pixels inside the rectangle are the unclipped ones.
TEST(PyramidScene, FourHundredFramesMatchTheirRecordedChecksums)
{
    const FrameCheckpoint checkpoints[] = {
        {0, 0x32df4b4fu},   {1, 0xac43b838u},   {2, 0xa5e712d6u},   {50, 0xa5005be3u},
        {100, 0xfd6773b4u}, {200, 0x019832b8u}, {201, 0x74362630u}, {300, 0x6864ba5cu}, {399, 0xb5034039u},
    };
    std::vector<uint16_t> cow = cowPicture();
    CowPicture = cow.data();
    TestFrame frame(Sentinel);
    pyramidInit();
    pyramidEnter();
    expectFrameCheckpoints(checkpoints, pyramidFrame);
    pyramidRelease();
    CowPicture = nullptr;
}

}  // namespace
