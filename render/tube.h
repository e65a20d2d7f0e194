// tube.h - the tube sweep shared by the two tube scenes.
//
// A tube follows a closed path curve: the curve is sampled at 90 points, a
// ring of nine corners 30 degrees apart is put around each sample in the
// plane of the outward and side directions, the corners are projected
// through the scene's Pipeline3D and consecutive rings are skinned with
// triangles. The radius swells along the tube and the swelling travels with
// sweepPhase, the degree phase both tube scenes advance (the second scene
// carries on from where the first left it).
#pragma once
#include "render/pipeline3d.h"

constexpr int TubeRingCount = 90;
constexpr int TubeRingCorners = 9;

// Degrees, 0 to 360; shared by both tube scenes.
extern float sweepPhase;

struct PathPoint {
    float x;
    float y;
    float z;
};

// The tube's centre line at sweep parameter s (degrees); context carries
// whatever extra values the path reads.
using PathFunction = PathPoint (*)(float s, const void* context);

// Once around a sphere of radius 120 in longitude and latitude, the latitude
// leading by 90 sin(3v) degrees.
PathPoint spherePath(float u, float v);
// Twice around the z axis at a breathing distance, rising and falling five times.
PathPoint ringPath(float u, float v, float w);

// The two tubes' path functions at the current sweepPhase: the sphere path
// (no context), and the ring path breathing by the float (degrees) the
// context points to.
PathPoint sphereAt(float s, const void* context);
PathPoint ringAt(float s, const void* breath);

struct TubeRings {
    ProjectedVertex corner[TubeRingCount][TubeRingCorners];
};

// The nine world-space corners around centre P, travelling from Q, at the
// given tube radius.
void ringWorldCorners(const PathPoint& p, const PathPoint& q, double radius,
                      PathPoint corners[TubeRingCorners]);
// The projected rings for the current sweepPhase.
void buildTubeRings(const Pipeline3D& pipeline, PathFunction path, const void* context, TubeRings& rings);
// Builds and skins the tube (1620 triangles) in the base colour r, g, b.
void drawTube(Pipeline3D& pipeline, PathFunction path, const void* context, int r, int g, int b);
// sweepPhase + 1, back to 0 once above 360.
void advanceSweepPhase();
