// tube.cpp - samples a path curve, rings it with corners and skins the rings.
//
// The named vectors (centre P, previous centre Q, travel direction d, outward
// direction n, side direction a before and after normalising, corner W) are
// floats, each component rounded once from a double expression; radii,
// lengths, the sines and cosines and every sum and product in between stay
// double. The degree factor is the show's shortened 0.017453292, not pi/180.
#include "render/tube.h"

#include <cmath>

#include "render/show_math.h"

float sweepPhase = 0.0f;

namespace {

constexpr double DegreeFactor = 0.017453292;
constexpr float TubeDistance = 200.0f;
constexpr float TubeFocal = 100.0f;

// sin and cos of the nine corner angles 30 j degrees.
struct CornerAngles {
    double sine[TubeRingCorners];
    double cosine[TubeRingCorners];
    CornerAngles()
    {
        for (int j = 0; j < TubeRingCorners; ++j) {
            const double alpha = 30.0 * j * DegreeFactor;
            showSinCos(alpha, sine[j], cosine[j]);
        }
    }
};
const CornerAngles cornerAngles;

inline float single(double value)
{
    return static_cast<float>(value);
}

}  // namespace

PathPoint spherePath(float u, float v)
{
    const double theta = u * DegreeFactor;
    const double phi = DegreeFactor * (u + 90.0 * showSin(3.0 * v * DegreeFactor));
    double sinPhi, cosPhi, sinTheta, cosTheta;
    showSinCos(phi, sinPhi, cosPhi);
    showSinCos(theta, sinTheta, cosTheta);
    return PathPoint{single(120.0 * cosPhi * cosTheta), single(120.0 * cosPhi * sinTheta), single(120.0 * sinPhi)};
}

PathPoint ringPath(float u, float v, float w)
{
    const double radius = 90.0 + 15.0 * showSin(5.0 * v * DegreeFactor) + 20.0 * showCos(w * DegreeFactor);
    double sinTurn, cosTurn;
    showSinCos(2.0 * u * DegreeFactor, sinTurn, cosTurn);
    return PathPoint{single(radius * cosTurn), single(radius * sinTurn),
                     single(80.0 * showSin(5.0 * u * DegreeFactor))};
}

PathPoint sphereAt(float s, const void*)
{
    return spherePath(s, sweepPhase);
}

PathPoint ringAt(float s, const void* breath)
{
    return ringPath(s, sweepPhase, *static_cast<const float*>(breath));
}

void ringWorldCorners(const PathPoint& p, const PathPoint& q, double radius,
                      PathPoint corners[TubeRingCorners])
{
    const double px = p.x, py = p.y, pz = p.z;

    const double tx = px - q.x, ty = py - q.y, tz = pz - q.z;
    const double travelLength = std::sqrt(tx * tx + ty * ty + tz * tz);
    const double dx = single(tx / travelLength);
    const double dy = single(ty / travelLength);
    const double dz = single(tz / travelLength);

    // Outward from the world origin, not from the curve's centre of curvature.
    const double centreLength = std::sqrt(px * px + py * py + pz * pz);
    const double nx = single(px / centreLength);
    const double ny = single(py / centreLength);
    const double nz = single(pz / centreLength);

    const double crossX = single(dy * nz - dz * ny);
    const double crossY = single(dz * nx - dx * nz);
    const double crossZ = single(dx * ny - dy * nx);
    const double sideLength = std::sqrt(crossX * crossX + crossY * crossY + crossZ * crossZ);
    const double ax = single(crossX / sideLength);
    const double ay = single(crossY / sideLength);
    const double az = single(crossZ / sideLength);

    for (int j = 0; j < TubeRingCorners; ++j) {
        const double alongN = radius * cornerAngles.sine[j];
        const double alongA = radius * cornerAngles.cosine[j];
        corners[j] = PathPoint{single(px + alongN * nx + alongA * ax), single(py + alongN * ny + alongA * ay),
                               single(pz + alongN * nz + alongA * az)};
    }
}

void buildTubeRings(const Pipeline3D& pipeline, PathFunction path, const void* context, TubeRings& rings)
{
    const double t = sweepPhase;
    // The first ring's direction comes from s = 0, one degree behind it.
    PathPoint previous = path(0.0f, context);
    PathPoint corners[TubeRingCorners];
    for (int i = 0; i < TubeRingCount; ++i) {
        const float s = static_cast<float>(1 + 4 * i);
        const PathPoint centre = path(s, context);
        const double radius = 20.0 + 10.0 * showSin((s + t) * DegreeFactor);
        ringWorldCorners(centre, previous, radius, corners);
        ProjectedVertex* ring = rings.corner[i];
        for (int j = 0; j < TubeRingCorners; ++j)
            projectVertex(pipeline, corners[j].x, corners[j].y, corners[j].z, TubeDistance, TubeFocal, ring[j]);
        previous = centre;
    }
}

void drawTube(Pipeline3D& pipeline, PathFunction path, const void* context, int r, int g, int b)
{
    TubeRings rings;
    buildTubeRings(pipeline, path, context, rings);

    // Every triangle is wound the same way, so culling keeps the outside.
    for (int i = 1; i < TubeRingCount; ++i) {
        const ProjectedVertex* A = rings.corner[i - 1];
        const ProjectedVertex* B = rings.corner[i];
        for (int j = 0; j < TubeRingCorners - 1; ++j) {
            drawProjectedTriangle(pipeline, B[j + 1], A[j + 1], A[j], r, g, b);
            drawProjectedTriangle(pipeline, B[j + 1], A[j], B[j], r, g, b);
        }
        drawProjectedTriangle(pipeline, A[0], A[8], B[8], r, g, b);
        drawProjectedTriangle(pipeline, B[0], A[0], B[8], r, g, b);
    }
    // The strip from the last ring back to the first has orders of its own.
    const ProjectedVertex* A = rings.corner[TubeRingCount - 1];
    const ProjectedVertex* B = rings.corner[0];
    for (int j = 0; j < TubeRingCorners - 1; ++j) {
        drawProjectedTriangle(pipeline, B[j + 1], A[j + 1], B[j], r, g, b);
        drawProjectedTriangle(pipeline, A[j + 1], A[j], B[j], r, g, b);
    }
    drawProjectedTriangle(pipeline, A[8], B[8], B[0], r, g, b);
    drawProjectedTriangle(pipeline, A[8], B[0], A[0], r, g, b);
}

void advanceSweepPhase()
{
    sweepPhase = static_cast<float>(static_cast<double>(sweepPhase) + 1.0);
    if (sweepPhase > 360.0f)
        sweepPhase = 0.0f;
}
