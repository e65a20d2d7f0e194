// pyramid.h - fractal pyramid scene.
#pragma once
#include <cstdint>

void pyramidInit();
// The timeline enters the scene: the cow picture in the letterbox band.
void pyramidEnter();
// One frame: the window over the pyramid's picture again, the pyramid on it.
void pyramidFrame();
// What a frame changes besides the pixels: the rotation.
void pyramidAdvance();
// Back to the show's start: no rotation.
void pyramidRewind();
void pyramidRelease();

// ---- For tests ----------------------------------------------------------------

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
