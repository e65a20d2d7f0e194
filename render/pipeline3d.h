// pipeline3d.h - the flat-shaded, depth-buffered triangle pipeline.
//
// Each 3D scene owns one Pipeline3D: its rotation angles, the matrix built
// from them, the rasteriser's scratch vertices and its shading constant.
// projectPoint turns a world point into a ScreenVertex (perspective about the
// screen centre 320, 240); drawTriangle culls back faces, shades the triangle
// by one brightness worked out from its own screen-space normal, and fills it
// with 16.16 edge stepping against the shared DepthBuffer (16-bit inverse
// depth, larger is nearer). Callers keep every vertex on the screen and at a
// depth above 2. Each instance also has a clip rectangle, the whole screen
// unless its owner narrows it: a pixel outside it is neither depth-tested nor
// written, and every pixel inside is exactly what the whole-screen fill
// would give (the edges and spans are stepped from the triangle's own
// vertices either way; the clip only drops rows and the ends of spans).
#pragma once
#include <cstdint>

#include "render/framebuffer.h"

struct ScreenVertex {
    float x;      // column, fractional
    float y;      // row, fractional, growing downward
    float depth;  // distance along the view axis, positive
};

struct RasterVertex {
    int32_t x;
    int32_t y;
    int32_t depthKey;  // trunc(65536 / depth)
};

// Row-major: m[0] m[1] m[2] is the first row.
struct RotationMatrix {
    float m[9];
};

// Inclusive columns left..right and rows top..bottom, inside the screen.
struct ClipRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
constexpr ClipRect WholeScreenClip{0, 0, ScreenWidth - 1, ScreenHeight - 1};
constexpr ClipRect LetterboxBandClip{0, LetterboxBandTop, ScreenWidth - 1,
                                     LetterboxBandTop + LetterboxBandRows - 1};

struct Pipeline3D {
    float angleX;
    float angleY;
    float angleZ;
    RotationMatrix matrix;
    RasterVertex scratch[3];
    float shadeScale;
    ClipRect clip;
};

// Angles 0, identity matrix, the instance's shading constant and the
// whole-screen clip.
void pipelineInit(Pipeline3D& pipeline, float shadeScale);
void pipelineRelease(Pipeline3D& pipeline);
// Adds the increments (radians) to the angles and rebuilds the matrix.
void advanceRotation(Pipeline3D& pipeline, float dx, float dy, float dz);
ScreenVertex projectPoint(const Pipeline3D& pipeline, float wx, float wy, float wz, float distance,
                          float focal);
// Draws P0, P1, P2 (clockwise on screen faces the viewer) in the base colour
// r, g, b (0..255) scaled by the triangle's brightness.
void drawTriangle(Pipeline3D& pipeline, const ScreenVertex& p0, const ScreenVertex& p1,
                  const ScreenVertex& p2, int r, int g, int b);

// A projected vertex with its integer raster form. Meshes whose vertices are
// shared by several triangles project and convert each vertex once per frame
// and draw from these; the pixels are those of projectPoint + drawTriangle.
struct ProjectedVertex {
    ScreenVertex screen;
    RasterVertex raster;
};
void projectVertex(const Pipeline3D& pipeline, float wx, float wy, float wz, float distance, float focal,
                   ProjectedVertex& out);
void drawProjectedTriangle(const Pipeline3D& pipeline, const ProjectedVertex& p0, const ProjectedVertex& p1,
                           const ProjectedVertex& p2, int r, int g, int b);
// The same for a whole mesh: count points of three floats (x, y, z) into
// out, and count triangles given as three indices into vertices each, drawn
// in order.
void projectVertices(const Pipeline3D& pipeline, const float* xyz, int count, float distance, float focal,
                     ProjectedVertex* out);
void drawProjectedTriangles(const Pipeline3D& pipeline, const ProjectedVertex* vertices,
                            const uint16_t (*corners)[3], int count, int r, int g, int b);

// trunc(n / d) for |n| < 2^26 and 1 <= d < QuotientDivisorLimit, by one
// multiplication with a tabulated reciprocal; exact over that whole domain.
constexpr int QuotientDivisorLimit = 1024;
int32_t exactQuotient(int32_t n, int32_t d);
