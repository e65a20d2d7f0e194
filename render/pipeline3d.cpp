// pipeline3d.cpp - rotation, projection and the flat-shaded triangle rasteriser.
//
// The values that decide pixels are rounded to float exactly where they are
// stored (matrix entries, rotated and projected coordinates, edge vectors,
// normal, shade, brightness); everything between is double. The rasteriser
// is integer only: 16.16 edge positions, integer inverse-depth keys stepped
// linearly, one division per edge and one per span.
#include "render/pipeline3d.h"

#include <cmath>

#include "render/framebuffer.h"

namespace {

constexpr double DepthNumerator = 65536.0;
constexpr double MinimumShadeDenominator = 0.001;

// Rx(angleX) * Ry(-angleY) * Rz(angleZ) for column vectors.
void rebuildMatrix(Pipeline3D& pipeline)
{
    const double sx = std::sin(static_cast<double>(pipeline.angleX));
    const double cx = std::cos(static_cast<double>(pipeline.angleX));
    const double sy = std::sin(static_cast<double>(pipeline.angleY));
    const double cy = std::cos(static_cast<double>(pipeline.angleY));
    const double sz = std::sin(static_cast<double>(pipeline.angleZ));
    const double cz = std::cos(static_cast<double>(pipeline.angleZ));
    float* m = pipeline.matrix.m;
    m[0] = static_cast<float>(cy * cz);
    m[1] = static_cast<float>(-cy * sz);
    m[2] = static_cast<float>(-sy);
    m[3] = static_cast<float>(cx * sz - sx * sy * cz);
    m[4] = static_cast<float>(cx * cz + sx * sy * sz);
    m[5] = static_cast<float>(-sx * cy);
    m[6] = static_cast<float>(sx * sz + cx * sy * cz);
    m[7] = static_cast<float>(sx * cz - cx * sy * sz);
    m[8] = static_cast<float>(cx * cy);
}

inline void toRaster(const ScreenVertex& p, RasterVertex& v)
{
    v.x = static_cast<int32_t>(p.x);
    v.y = static_cast<int32_t>(p.y);
    v.depthKey = static_cast<int32_t>(DepthNumerator / static_cast<double>(p.depth));
}

inline float difference(float a, float b)
{
    return static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
}

// The width comes from the difference of the two positions, so a span whose
// ends straddle pixel borders is not widened by the flooring of each end; a
// right end that truncation has pushed left of the left end visits nothing.
inline void drawSpan(uint16_t* row, int16_t* depthRow, int32_t xLeft, int32_t xRight, int32_t keyLeft,
                     int32_t keyRight, uint16_t colour)
{
    const int32_t width = (xRight - xLeft) >> 16;
    if (width < 0)
        return;
    const int32_t keyStep = width > 0 ? (keyRight - keyLeft) / width : 0;
    const int32_t first = xLeft >> 16;
    uint16_t* pixel = row + first;
    int16_t* depth = depthRow + first;
    int32_t key = keyLeft;
    for (int32_t i = 0; i <= width; ++i) {
        if (key > depth[i]) {
            depth[i] = static_cast<int16_t>(key);
            pixel[i] = colour;
        }
        key += keyStep;
    }
}

// The left and right ends of the current row: 16.16 positions, integer keys.
struct Edges {
    int32_t xLeft;
    int32_t xRight;
    int32_t keyLeft;
    int32_t keyRight;
};

// Draws rows spans from the current row down, stepping both ends after each.
inline void drawRows(uint16_t*& row, int16_t*& depthRow, Edges& e, int32_t rows, int32_t stepXLeft,
                     int32_t stepKeyLeft, int32_t stepXRight, int32_t stepKeyRight, uint16_t colour)
{
    for (int32_t n = rows; n > 0; --n) {
        drawSpan(row, depthRow, e.xLeft, e.xRight, e.keyLeft, e.keyRight, colour);
        row += ScreenWidth;
        depthRow += ScreenWidth;
        e.xLeft += stepXLeft;
        e.xRight += stepXRight;
        e.keyLeft += stepKeyLeft;
        e.keyRight += stepKeyRight;
    }
}

}  // namespace

void pipelineInit(Pipeline3D& pipeline, float shadeScale)
{
    pipeline.angleX = 0.0f;
    pipeline.angleY = 0.0f;
    pipeline.angleZ = 0.0f;
    rebuildMatrix(pipeline);
    for (RasterVertex& v : pipeline.scratch)
        v = RasterVertex{0, 0, 0};
    pipeline.shadeScale = shadeScale;
}

void pipelineRelease(Pipeline3D& pipeline)
{
    // The scratch vertices live inside the instance; nothing to give back.
    (void)pipeline;
}

void advanceRotation(Pipeline3D& pipeline, float dx, float dy, float dz)
{
    pipeline.angleX = static_cast<float>(static_cast<double>(pipeline.angleX) + dx);
    pipeline.angleY = static_cast<float>(static_cast<double>(pipeline.angleY) + dy);
    pipeline.angleZ = static_cast<float>(static_cast<double>(pipeline.angleZ) + dz);
    rebuildMatrix(pipeline);
}

ScreenVertex projectPoint(const Pipeline3D& pipeline, float wx, float wy, float wz, float distance,
                          float focal)
{
    const float* m = pipeline.matrix.m;
    const double x = wx;
    const double y = wy;
    const double z = wz;
    const float vx = static_cast<float>(m[0] * x + m[1] * y + m[2] * z);
    const float vy = static_cast<float>(m[3] * x + m[4] * y + m[5] * z);
    const float vz = static_cast<float>(m[6] * x + m[7] * y + m[8] * z);
    const float depth = static_cast<float>(static_cast<double>(vz) + distance);
    const double f = focal / static_cast<double>(depth);
    ScreenVertex out;
    out.x = static_cast<float>(vx * f + 320.0);
    out.y = static_cast<float>(240.0 - f * vy);
    out.depth = depth;
    return out;
}

void drawTriangle(Pipeline3D& pipeline, const ScreenVertex& p0, const ScreenVertex& p1,
                  const ScreenVertex& p2, int r, int g, int b)
{
    // Normal of the unrounded screen-space triangle (x, y, depth). The
    // integer vertices are only needed once the triangle survives the
    // back-face and size tests, so their three divisions wait until then.
    const float ax = difference(p1.x, p0.x);
    const float ay = difference(p1.y, p0.y);
    const float az = difference(p1.depth, p0.depth);
    const float bx = difference(p2.x, p1.x);
    const float by = difference(p2.y, p1.y);
    const float bz = difference(p2.depth, p1.depth);
    const float nx = static_cast<float>(static_cast<double>(ay) * bz - static_cast<double>(az) * by);
    const float ny = static_cast<float>(static_cast<double>(az) * bx - static_cast<double>(ax) * bz);
    const float nz = static_cast<float>(static_cast<double>(ax) * by - static_cast<double>(ay) * bx);
    if (nz < 0.0f)
        return;
    const double lengthScaled =
        static_cast<double>(pipeline.shadeScale) *
        (static_cast<double>(nx) * nx + static_cast<double>(ny) * ny + static_cast<double>(nz) * nz);
    if (lengthScaled < MinimumShadeDenominator)
        return;
    // Darker the more squarely it faces the viewer and the smaller it is.
    float s = static_cast<float>(static_cast<double>(nz) / lengthScaled);
    if (s > 1.0f)
        s = 1.0f;
    const double t = static_cast<float>(1.0 - static_cast<double>(s));
    const int red = static_cast<int>((r >> 3) * t);
    const int green = static_cast<int>((g >> 2) * t);
    const int blue = static_cast<int>((b >> 3) * t);
    const uint16_t colour = static_cast<uint16_t>(red << 11 | green << 5 | blue);

    RasterVertex* v = pipeline.scratch;
    toRaster(p0, v[0]);
    toRaster(p1, v[1]);
    toRaster(p2, v[2]);

    // Three compare-and-swaps; equal rows never swap.
    const RasterVertex* A = &v[0];
    const RasterVertex* B = &v[1];
    const RasterVertex* C = &v[2];
    const RasterVertex* swap;
    if (B->y < A->y) {
        swap = A; A = B; B = swap;
    }
    if (B->y > C->y) {
        swap = B; B = C; C = swap;
    }
    if (A->y > B->y) {
        swap = A; A = B; B = swap;
    }
    if (C->y == A->y)
        return;

    const int32_t heightAC = C->y - A->y;
    const int32_t dxAC = ((C->x - A->x) * 65536) / heightAC;
    const int32_t dzAC = (C->depthKey - A->depthKey) / heightAC;

    uint16_t* row = FrameBuffer + A->y * ScreenWidth;
    int16_t* depthRow = DepthBuffer + A->y * ScreenWidth;
    Edges edges;

    const int32_t heightAB = B->y - A->y;
    if (heightAB > 0) {
        const int32_t dxAB = ((B->x - A->x) * 65536) / heightAB;
        const int32_t dzAB = (B->depthKey - A->depthKey) / heightAB;
        edges = Edges{A->x * 65536, A->x * 65536, A->depthKey, A->depthKey};
        int32_t stepXLeft = dxAC, stepKeyLeft = dzAC, stepXRight = dxAB, stepKeyRight = dzAB;
        if (dxAC > dxAB) {
            stepXLeft = dxAB; stepKeyLeft = dzAB; stepXRight = dxAC; stepKeyRight = dzAC;
        }
        drawRows(row, depthRow, edges, heightAB, stepXLeft, stepKeyLeft, stepXRight, stepKeyRight, colour);
    } else if (A->x < B->x) {
        edges = Edges{A->x * 65536, B->x * 65536, A->depthKey, B->depthKey};
    } else {
        edges = Edges{B->x * 65536, A->x * 65536, B->depthKey, A->depthKey};
    }

    const int32_t heightBC = C->y - B->y;
    if (heightBC <= 0)
        return;
    const int32_t dxBC = ((C->x - B->x) * 65536) / heightBC;
    const int32_t dzBC = (C->depthKey - B->depthKey) / heightBC;
    int32_t stepXLeft = dxAC, stepKeyLeft = dzAC, stepXRight = dxBC, stepKeyRight = dzBC;
    if (dxBC > dxAC) {
        stepXLeft = dxBC; stepKeyLeft = dzBC; stepXRight = dxAC; stepKeyRight = dzAC;
    }
    drawRows(row, depthRow, edges, heightBC, stepXLeft, stepKeyLeft, stepXRight, stepKeyRight, colour);
}
