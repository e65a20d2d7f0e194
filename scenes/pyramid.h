// pyramid.h - fractal pyramid scene.
#pragma once
#include <cstdint>

void pyramidInit();
void pyramidFrame();
void pyramidRelease();

// ---- For tests ----------------------------------------------------------------
// Back to the program-start state: the backdrop not yet painted (the
// rotation is pyramidInit's).
void pyramidResetForTests();

struct PyramidVertex {
    float x, y, z;
};

struct PyramidTriangle {
    PyramidVertex v[3];  // in winding order
};

constexpr int PyramidTriangleCount = 3750;  // 625 leaf pyramids of six triangles

// The same triangles again as indices into the distinct vertices (a corner
// is shared by up to a dozen triangles), so that a frame projects each one once.
constexpr int PyramidVertexLimit = 3 * PyramidTriangleCount;

struct PyramidMesh {
    PyramidTriangle triangle[PyramidTriangleCount];
    int count;
    PyramidVertex vertex[PyramidVertexLimit];
    int vertexCount;
    uint16_t corner[PyramidTriangleCount][3];  // indices into vertex, in winding order
};

// Appends the triangles of the square pyramid with base corners p0..p3 (in
// order along the base's edges) and apex a, subdivided from depth down to
// limit. pyramidInit empties the mesh and builds the show's pyramid with it.
void buildPyramid(const PyramidVertex& p0, const PyramidVertex& p1, const PyramidVertex& p2,
                  const PyramidVertex& p3, const PyramidVertex& a, int depth, int limit);
const PyramidMesh& pyramidMesh();
