// pyramid.cpp - fractal pyramid scene.
//
// A square pyramid replaced four times over by five half-size copies of
// itself (four on the base corners, one on top) gives 625 small pyramids,
// built once into a list of 3750 triangles. Each frame restores the middle
// of the cow picture behind it (from picture rows 60 higher than the band
// around it shows) and draws the turning pyramid over it in salmon. Each
// distinct corner of the list is projected once per frame and the triangles
// are drawn in list order from those.
#include "scenes/pyramid.h"

#include <array>
#include <cstring>
#include <map>

#include "driver/images.h"
#include "render/framebuffer.h"
#include "render/pipeline3d.h"

namespace {

PyramidMesh mesh;
Pipeline3D pyramidPipeline;
ProjectedVertex projected[PyramidVertexLimit];
static_assert(sizeof(PyramidVertex) == 3 * sizeof(float), "the projection reads the vertices as plain floats");

constexpr float PyramidDistance = 20.0f;
constexpr float PyramidFocal = 180.0f;

inline float single(double value)
{
    return static_cast<float>(value);
}

// The leaf's base is drawn 0.1 below its sides.
inline PyramidVertex lowered(const PyramidVertex& p)
{
    return PyramidVertex{p.x, single(p.y - 0.1), p.z};
}

inline PyramidVertex midpoint(const PyramidVertex& a, const PyramidVertex& b)
{
    return PyramidVertex{single((static_cast<double>(a.x) + b.x) * 0.5),
                         single((static_cast<double>(a.y) + b.y) * 0.5),
                         single((static_cast<double>(a.z) + b.z) * 0.5)};
}

inline PyramidVertex centre(const PyramidVertex& p0, const PyramidVertex& p1, const PyramidVertex& p2,
                            const PyramidVertex& p3)
{
    return PyramidVertex{single((static_cast<double>(p0.x) + p1.x + p2.x + p3.x) * 0.25),
                         single((static_cast<double>(p0.y) + p1.y + p2.y + p3.y) * 0.25),
                         single((static_cast<double>(p0.z) + p1.z + p2.z + p3.z) * 0.25)};
}

void emit(const PyramidVertex& a, const PyramidVertex& b, const PyramidVertex& c)
{
    mesh.triangle[mesh.count++] = PyramidTriangle{{a, b, c}};
}

// Vertices are the same when their bits are, so a shared corner projects to
// exactly what each of its triangles would have projected it to.
void indexMesh()
{
    std::map<std::array<uint32_t, 3>, uint16_t> seen;
    mesh.vertexCount = 0;
    for (int i = 0; i < mesh.count; ++i) {
        for (int k = 0; k < 3; ++k) {
            const PyramidVertex& v = mesh.triangle[i].v[k];
            std::array<uint32_t, 3> bits;
            std::memcpy(bits.data(), &v, sizeof bits);
            const auto found = seen.emplace(bits, static_cast<uint16_t>(mesh.vertexCount));
            if (found.second)
                mesh.vertex[mesh.vertexCount++] = v;
            mesh.corner[i][k] = found.first->second;
        }
    }
}

}  // namespace

void buildPyramid(const PyramidVertex& p0, const PyramidVertex& p1, const PyramidVertex& p2,
                  const PyramidVertex& p3, const PyramidVertex& a, int depth, int limit)
{
    if (depth == limit) {
        const PyramidVertex b0 = lowered(p0), b1 = lowered(p1), b2 = lowered(p2), b3 = lowered(p3);
        emit(b0, b1, b2);
        emit(b0, b2, b3);
        emit(p1, p0, a);
        emit(p2, p1, a);
        emit(p3, p2, a);
        emit(p0, p3, a);
        return;
    }
    const PyramidVertex m01 = midpoint(p0, p1);
    const PyramidVertex m12 = midpoint(p1, p2);
    const PyramidVertex m23 = midpoint(p2, p3);
    const PyramidVertex m30 = midpoint(p3, p0);
    const PyramidVertex c = centre(p0, p1, p2, p3);
    const PyramidVertex q0 = midpoint(p0, a);
    const PyramidVertex q1 = midpoint(p1, a);
    const PyramidVertex q2 = midpoint(p2, a);
    const PyramidVertex q3 = midpoint(p3, a);
    buildPyramid(p0, m01, c, m30, q0, depth + 1, limit);
    buildPyramid(m01, p1, m12, c, q1, depth + 1, limit);
    buildPyramid(c, m12, p2, m23, q2, depth + 1, limit);
    buildPyramid(m30, c, m23, p3, q3, depth + 1, limit);
    buildPyramid(q0, q1, q2, q3, a, depth + 1, limit);
}

const PyramidMesh& pyramidMesh()
{
    return mesh;
}

void pyramidInit()
{
    mesh.count = 0;
    buildPyramid(PyramidVertex{8, -8, -8}, PyramidVertex{8, -8, 8}, PyramidVertex{-8, -8, 8},
                 PyramidVertex{-8, -8, -8}, PyramidVertex{0, 12, 0}, 0, 4);
    indexMesh();
    pyramidRewind();
}

void pyramidRewind()
{
    pipelineInit(pyramidPipeline, 0.033333335f);
    // The rectangle each frame restores: a corner that turns past it would
    // otherwise stay on the screen.
    pyramidPipeline.clip = ClipRect{140, 60, 489, 419};
}

void pyramidRelease()
{
    pipelineRelease(pyramidPipeline);
}

void pyramidEnter()
{
    copyPixels(FrameBuffer + 38400, CowPicture + 38400, 230400);
}

void pyramidFrame()
{
    clearDepthBuffer();
    // Screen rows 60-419 of columns 140-489 from picture rows 0-359.
    copyStrided(FrameBuffer + 60 * ScreenWidth + 140, CowPicture + 140, 350, 360, 580, 580);
    projectVertices(pyramidPipeline, &mesh.vertex[0].x, mesh.vertexCount, PyramidDistance, PyramidFocal,
                    projected);
    drawProjectedTriangles(pyramidPipeline, projected, mesh.corner, mesh.count, 255, 155, 115);
    pyramidAdvance();
}

void pyramidAdvance()
{
    advanceRotation(pyramidPipeline, 0.01f, 0.076f, 0.023f);
}
