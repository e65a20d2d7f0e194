// pyramid.h - fractal pyramid scene.
#pragma once
#include <cstdint>

void pyramidInit();
void pyramidFrame();
void pyramidRelease();
// Tests only: the module's flags back to their program-start values, so that
// a test can run the scene's frames whatever ran before it in the process.
void pyramidResetForTests();

struct PyramidVertex {
    float x, y, z;
};

struct PyramidTriangle {
    PyramidVertex v[3];  // in winding order
};

constexpr int PyramidTriangleCount = 3750;  // 625 leaf pyramids of six triangles

struct PyramidMesh {
    PyramidTriangle triangle[PyramidTriangleCount];
    int count;
};

// Appends the triangles of the square pyramid with base corners p0..p3 (in
// order along the base's edges) and apex a, subdivided from depth down to
// limit. pyramidInit empties the mesh and builds the show's pyramid with it.
void buildPyramid(const PyramidVertex& p0, const PyramidVertex& p1, const PyramidVertex& p2,
                  const PyramidVertex& p3, const PyramidVertex& a, int depth, int limit);
const PyramidMesh& pyramidMesh();
