// The tube sweep: path functions, ring frames, phase, and the screen bounds
// the pipeline relies on.
#include <gtest/gtest.h>

#include <cmath>

#include "render/show_math.h"
#include "render/tube.h"
#include "support/frame_fixture.h"

namespace {

// Checks the swept tube in stages: the centre paths, the circle of corners around each centre, the
// phase that moves the sweep, and finally the projected corners and the drawn pixels. The geometry
// tests call the path functions with an explicit phase, while the projection and drawing tests go
// through the global sweepPhase, which they set themselves and give back through a guard. Expected
// radii are worked out here from the same sine formula, so a change to the tube's shape has to be
// made in both places.
constexpr double DegreeFactor = 0.017453292;

// The coordinates are widened to double before subtracting, so the float differences add no
// rounding of their own to the tight tolerances below.
double distance(const PathPoint& a, const PathPoint& b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double dz = static_cast<double>(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Restores sweepPhase so that the scenes' tests see it as they left it.
struct SweepPhaseGuard {
    // Taken when the guard is constructed, so the guard must come before the first write to
    // sweepPhase. The destructor also runs when a failed ASSERT returns early.
    float saved = sweepPhase;
    ~SweepPhaseGuard() { sweepPhase = saved; }
};

TEST(TubePaths, StartPoints)
{
    const PathPoint sphere = spherePath(0, 0);
    EXPECT_EQ(sphere.x, 120.0f);
    EXPECT_EQ(sphere.y, 0.0f);
    EXPECT_EQ(sphere.z, 0.0f);
    const PathPoint ring = ringPath(0, 0, 0);
    EXPECT_EQ(ring.x, 110.0f);
    EXPECT_EQ(ring.y, 0.0f);
    EXPECT_EQ(ring.z, 0.0f);
    // A quarter of s on the sphere path, with the latitude lead at v = 30
    // (sin 90 degrees, short of exactly 1 through the shortened factor).
    const PathPoint lead = spherePath(90, 30);
    // The angle is 90 + 90 * 1 = 180 degrees, but the shortened factor leaves it just under pi, so
    // z is about 0.00001 and not 0. EXPECT_FLOAT_EQ allows 4 units in the last place, which is
    // very little at that size: the code under test has to use the same factor and sine.
    const double phi = DegreeFactor * (90 + 90 * showSin(90 * DegreeFactor));
    EXPECT_FLOAT_EQ(lead.z, static_cast<float>(120 * showSin(phi)));
}

TEST(TubeRings, EveryRingIsACircleOfTheTubeRadiusAroundItsCentre)
{
    // Only a unit side direction at right angles to the outward one puts
    // all nine corners at distance R from the centre.
    const float breath = 140;
    for (float v : {0.0f, 77.0f, 360.0f}) {
        for (int path = 0; path < 2; ++path) {
            // The first ring lies at s = 1, so its predecessor is the path at s = 0; each later
            // ring uses the centre before it, 4 degrees back.
            PathPoint previous = path == 0 ? spherePath(0, v) : ringPath(0, v, breath);
            for (int i = 0; i < TubeRingCount; ++i) {
                const float s = static_cast<float>(1 + 4 * i);
                const PathPoint centre = path == 0 ? spherePath(s, v) : ringPath(s, v, breath);
                // The radius swings between 10 and 30 along the path.
                const double radius = 20 + 10 * showSin((s + v) * DegreeFactor);
                PathPoint corners[TubeRingCorners];
                ringWorldCorners(centre, previous, radius, corners);
                for (int j = 0; j < TubeRingCorners; ++j)
                    ASSERT_NEAR(distance(corners[j], centre), radius, 1e-4)
                        << "path " << path << " v " << v << " ring " << i << " corner " << j;
                // Corner 3 (90 degrees) lies straight out from the origin.
                const double out = std::sqrt(static_cast<double>(centre.x) * centre.x +
                                             static_cast<double>(centre.y) * centre.y +
                                             static_cast<double>(centre.z) * centre.z);
                // Equal distances from the centre would also hold for a circle turned about it;
                // this fixes which way corner 3 points.
                ASSERT_NEAR(distance(corners[3], PathPoint{0, 0, 0}), out + radius, 1e-3);
                previous = centre;
            }
        }
    }
}

TEST(TubeRings, FirstRingAtPhaseZero)
{
    const PathPoint p = spherePath(1, 0);
    EXPECT_NEAR(distance(p, PathPoint{0, 0, 0}), 120.0, 1e-4);
    PathPoint corners[TubeRingCorners];
    // 20 + 10 * sin(1 degree) = 20 + 0.1745, the 20.1745 expected below.
    const double radius = 20 + 10 * showSin(1 * DegreeFactor);
    ringWorldCorners(p, spherePath(0, 0), radius, corners);
    for (const PathPoint& w : corners)
        EXPECT_NEAR(distance(w, p), 20.1745, 1e-3);
}

TEST(SweepPhase, RunsUpTo360ThenWraps)
{
    SweepPhaseGuard guard;
    // 360 is a phase of its own and not folded into 0, so a full run has 361 values.
    sweepPhase = 359;
    advanceSweepPhase();
    EXPECT_EQ(sweepPhase, 360.0f);
    advanceSweepPhase();
    EXPECT_EQ(sweepPhase, 0.0f);
    advanceSweepPhase();
    EXPECT_EQ(sweepPhase, 1.0f);
}

// All limits are inclusive. The screen limits are compared with coordinates cut to whole pixels,
// the depths as they are.
struct Bounds {
    int left, right, top, bottom;
    float nearest, farthest;
};

// Every corner for every phase 0..360, under the rotations the scenes reach
// and some they never do.
void expectCornersInside(PathFunction path, const void* context, const Bounds& bounds)
{
    SweepPhaseGuard guard;
    const float starts[][3] = {{0, 0, 0}, {1.3f, 2.1f, 0.7f}, {3.0f, 4.4f, 5.9f}};
    for (const auto& start : starts) {
        Pipeline3D pipeline;
        pipelineInit(pipeline, 0.01f);
        advanceRotation(pipeline, start[0], start[1], start[2]);
        // Each starting rotation gets a full run of phases from 0.
        sweepPhase = 0;
        TubeRings rings;
        for (int frame = 0; frame <= 360; ++frame) {
            // Exact comparison works because the phase moves in whole steps, which a float holds
            // exactly in this range. It proves that the loop really visits the phase it reports.
            ASSERT_EQ(sweepPhase, static_cast<float>(frame));
            buildTubeRings(pipeline, path, context, rings);
            for (int i = 0; i < TubeRingCount; ++i) {
                for (int j = 0; j < TubeRingCorners; ++j) {
                    const ScreenVertex& v = rings.corner[i][j].screen;
                    const int x = static_cast<int>(v.x);
                    const int y = static_cast<int>(v.y);
                    ASSERT_TRUE(x >= bounds.left && x <= bounds.right && y >= bounds.top &&
                                y <= bounds.bottom && v.depth >= bounds.nearest &&
                                v.depth <= bounds.farthest)
                        << "phase " << frame << " ring " << i << " corner " << j << ": " << v.x << ", "
                        << v.y << ", " << v.depth;
                }
            }
            // Advanced only after the check, so frame n tests phase n. The rotation drifts as
            // well, which gives each phase a different orientation.
            advanceSweepPhase();
            advanceRotation(pipeline, 0.1f, 0.02f, 0.01f);
        }
    }
}

TEST(TubeRings, SpherePathCornersStayInsideTheirRectangle)
{
    // The depths are 200 plus or minus 150: the path's distance of 120 from the origin plus the
    // largest tube radius of 30.
    expectCornersInside(sphereAt, nullptr, Bounds{206, 433, 126, 353, 50, 350});
}

TEST(TubeRings, RingPathCornersStayInsideTheirRectangle)
{
    for (float breath : {0.0f, 180.0f, 340.0f}) {
        SCOPED_TRACE(breath);
        // A failed ASSERT returns only from the helper, so the remaining breath values are still
        // tried; the trace tells which one failed.
        expectCornersInside(ringAt, &breath, Bounds{122, 517, 42, 437, 21, 379});
    }
}

TEST(DrawTube, DrawsOnlyWithinItsCorners)
{
    SweepPhaseGuard guard;
    sweepPhase = 0;
    TestFrame frame(0xFFFF);
    clearDepthBuffer();
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.01f);
    TubeRings rings;
    buildTubeRings(pipeline, sphereAt, nullptr, rings);
    // The limits start inside out, so the first corner replaces all four.
    int left = 640, right = -1, top = 480, bottom = -1;
    for (const auto& ring : rings.corner) {
        for (const ProjectedVertex& corner : ring) {
            const ScreenVertex& v = corner.screen;
            left = std::min(left, static_cast<int>(v.x));
            right = std::max(right, static_cast<int>(v.x));
            top = std::min(top, static_cast<int>(v.y));
            bottom = std::max(bottom, static_cast<int>(v.y));
        }
    }
    // The same pipeline, path and phase as above, so the limits taken from the rings apply to what
    // is drawn here.
    drawTube(pipeline, sphereAt, nullptr, 140, 191, 255);
    int drawn = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            // A depth of -1 is the cleared value and marks a pixel the tube never reached; such a
            // pixel must still have the background colour. Drawn pixels are counted by depth,
            // whatever their colour.
            if (DepthBuffer[y * ScreenWidth + x] == -1) {
                ASSERT_EQ(frame.at(x, y), 0xFFFF);
                continue;
            }
            ++drawn;
            // The bottom row is excluded while the right column is allowed.
            ASSERT_TRUE(x >= left && x <= right && y >= top && y < bottom) << x << ", " << y;
        }
    }
    // The unrotated loop seen from in front: a ring of tube, not a speck.
    EXPECT_GT(drawn, 5000);
}

}  // namespace
