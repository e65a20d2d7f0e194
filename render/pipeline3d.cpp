// pipeline3d.cpp - rotation, projection and the flat-shaded triangle rasteriser.
//
// The values that decide pixels are rounded to float exactly where they are
// stored (matrix entries, rotated and projected coordinates, edge vectors,
// normal, shade, brightness); everything between is double. The rasteriser
// is integer only: 16.16 edge positions, integer inverse-depth keys stepped
// linearly, one quotient per edge and one per span, the quotients taken by
// multiplication with exact reciprocals.
//
// Vertex projection and the triangle spans have a plain form and a vector
// form (render/simd.h): the plain rasteriser draws every span pixel by
// pixel, the vector one eight pixels at a time; meshes are projected one
// vertex at a time or two at a time in the two lanes of double vectors.
// Both forms do the same operations in the same order, each lane rounded as
// its scalar operation would be, so they give the same pixels.
#include "render/pipeline3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/framebuffer.h"
#include "render/show_math.h"
#include "render/simd.h"

namespace {

constexpr double DepthNumerator = 65536.0;
constexpr double MinimumShadeDenominator = 0.001;

// M(d) = floor(2^36 / d) + 1 = (2^36 + e) / d with 1 <= e <= d < 2^10. For
// |n| < 2^26 the product n M(d) / 2^36 = n / d + n e / (d 2^36) is n / d
// moved away from zero by less than 1 / d. Above zero that leaves the floor
// alone, as n / d lies at least 1 / d below the next integer (or is one).
// Below zero it moves n / d past the integer it may sit on, but not past the
// one below, so the floor is one less than the truncation:
// trunc(n / d) = floor(n M(d) / 2^36) - (n < 0), one multiplication and no
// magnitude or sign fixing around it.
constexpr int ReciprocalShift = 36;

// The entry for 0 is 0: the step of a single-pixel span, and the slopes of
// a part without rows, come out of the same multiplication without a test
// (and are not used).
struct Reciprocals {
    int64_t of[QuotientDivisorLimit];
    constexpr Reciprocals() : of()
    {
        for (int64_t d = 1; d < QuotientDivisorLimit; ++d)
            of[d] = (int64_t{1} << ReciprocalShift) / d + 1;
    }
};
constexpr Reciprocals reciprocals;

// Truncation toward zero.
inline int32_t quotient(int32_t n, int32_t d)
{
    return static_cast<int32_t>((static_cast<int64_t>(n) * reciprocals.of[d]) >> ReciprocalShift) - (n >> 31);
}

// The same for operands already held in 64 bits (|n| < 2^26, 0 <= d < 1024).
inline int32_t quotient64(int64_t n, int64_t d)
{
    return static_cast<int32_t>(((n * reciprocals.of[d]) >> ReciprocalShift) - (n >> 63));
}

// Rx(angleX) * Ry(-angleY) * Rz(angleZ) for column vectors.
void rebuildMatrix(Pipeline3D& pipeline)
{
    double sx, cx, sy, cy, sz, cz;
    showSinCos(static_cast<double>(pipeline.angleX), sx, cx);
    showSinCos(static_cast<double>(pipeline.angleY), sy, cy);
    showSinCos(static_cast<double>(pipeline.angleZ), sz, cz);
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

// The world point turned by the matrix: its screen-plane coordinates and
// its depth along the view axis, each rounded to float.
inline float rotate(const Pipeline3D& pipeline, float wx, float wy, float wz, float distance, float& vx,
                    float& vy)
{
    const float* m = pipeline.matrix.m;
    const double x = wx;
    const double y = wy;
    const double z = wz;
    vx = static_cast<float>(m[0] * x + m[1] * y + m[2] * z);
    vy = static_cast<float>(m[3] * x + m[4] * y + m[5] * z);
    const float vz = static_cast<float>(m[6] * x + m[7] * y + m[8] * z);
    return static_cast<float>(static_cast<double>(vz) + distance);
}

inline void project(const Pipeline3D& pipeline, float wx, float wy, float wz, float distance, float focal,
                    ScreenVertex& out)
{
    float vx, vy;
    const float depth = rotate(pipeline, wx, wy, wz, distance, vx, vy);
    const double f = focal / static_cast<double>(depth);
    out.x = static_cast<float>(vx * f + 320.0);
    out.y = static_cast<float>(240.0 - f * vy);
    out.depth = depth;
}

// projectPoint and the vertex's raster form.
inline void projectAndConvertPlain(const Pipeline3D& pipeline, float wx, float wy, float wz, float distance,
                                   float focal, ProjectedVertex& out)
{
    float vx, vy;
    const float depth = rotate(pipeline, wx, wy, wz, distance, vx, vy);
    const double f = focal / static_cast<double>(depth);
    out.screen.x = static_cast<float>(vx * f + 320.0);
    out.screen.y = static_cast<float>(240.0 - f * vy);
    out.screen.depth = depth;
    out.raster.x = static_cast<int32_t>(out.screen.x);
    out.raster.y = static_cast<int32_t>(out.screen.y);
    out.raster.depthKey = static_cast<int32_t>(DepthNumerator / static_cast<double>(depth));
}

#if ORVANTH_VECTORS
// The same; both quotients divide a constant by the same depth, so one
// two-lane division gives both, each lane rounded as its own scalar
// division would be.
inline void projectAndConvertVector(const Pipeline3D& pipeline, float wx, float wy, float wz, float distance,
                                    float focal, ProjectedVertex& out)
{
    float vx, vy;
    const float depth = rotate(pipeline, wx, wy, wz, distance, vx, vy);
    const simd::F64x2 quotients = simd::F64x2{focal, DepthNumerator} / static_cast<double>(depth);
    const double f = quotients[0];
    out.screen.x = static_cast<float>(vx * f + 320.0);
    out.screen.y = static_cast<float>(240.0 - f * vy);
    out.screen.depth = depth;
    out.raster.x = static_cast<int32_t>(out.screen.x);
    out.raster.y = static_cast<int32_t>(out.screen.y);
    out.raster.depthKey = static_cast<int32_t>(quotients[1]);
}
#endif

inline RasterVertex toRaster(const ScreenVertex& p)
{
    return RasterVertex{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y),
                        static_cast<int32_t>(DepthNumerator / static_cast<double>(p.depth))};
}

inline float difference(float a, float b)
{
    return static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
}

// Back-face and size tests, then the colour: false if the triangle is not
// drawn. The normal is that of the unrounded screen-space triangle (x, y,
// depth); the integer vertices play no part here.
inline bool shadeTriangle(float shadeScale, const ScreenVertex& p0, const ScreenVertex& p1,
                          const ScreenVertex& p2, int r, int g, int b, uint16_t& colour)
{
    const float ax = difference(p1.x, p0.x);
    const float ay = difference(p1.y, p0.y);
    const float bx = difference(p2.x, p1.x);
    const float by = difference(p2.y, p1.y);
    const float nz = static_cast<float>(static_cast<double>(ax) * by - static_cast<double>(ay) * bx);
    if (nz < 0.0f)
        return false;
    const float az = difference(p1.depth, p0.depth);
    const float bz = difference(p2.depth, p1.depth);
    const float nx = static_cast<float>(static_cast<double>(ay) * bz - static_cast<double>(az) * by);
    const float ny = static_cast<float>(static_cast<double>(az) * bx - static_cast<double>(ax) * bz);
    const double lengthScaled =
        static_cast<double>(shadeScale) *
        (static_cast<double>(nx) * nx + static_cast<double>(ny) * ny + static_cast<double>(nz) * nz);
    if (lengthScaled < MinimumShadeDenominator)
        return false;
    // Darker the more squarely it faces the viewer and the smaller it is.
    // Clamped to 1 by a minimum rather than a branch: which side of 1 a
    // triangle falls on follows no pattern the branch predictor could learn.
    const float quotient = static_cast<float>(static_cast<double>(nz) / lengthScaled);
    const float s = quotient < 1.0f ? quotient : 1.0f;
    const double t = static_cast<float>(1.0 - static_cast<double>(s));
    const int red = static_cast<int>((r >> 3) * t);
    const int green = static_cast<int>((g >> 2) * t);
    const int blue = static_cast<int>((b >> 3) * t);
    colour = static_cast<uint16_t>(red << 11 | green << 5 | blue);
    return true;
}

// The span of one row, from (xLeft, keyLeft) to (xRight, keyRight), as the
// rasteriser defines it. The width comes from the difference of the two
// positions, so a span whose ends straddle pixel borders is not widened by
// the flooring of each end; a right end that truncation has pushed left of
// the left end visits nothing. Only the columns from clipLeft to clipRight
// are visited; the key of the first one visited is the one the whole span
// reaches there. Used for triangles outside the domain of drawRowsVector;
// it is also the meaning of that one.
struct PlainSpan {
    uint16_t colour;
    int32_t clipLeft;
    int32_t clipRight;

    void operator()(uint16_t* row, int16_t* depthRow, int32_t xLeft, int32_t xRight, int32_t keyLeft,
                    int32_t keyRight) const
    {
        const int32_t width = (xRight - xLeft) >> 16;
        if (width < 0)
            return;
        const int32_t keyStep = width > 0 ? (keyRight - keyLeft) / width : 0;
        const int32_t first = xLeft >> 16;
        const int32_t start = first > clipLeft ? first : clipLeft;
        const int32_t end = first + width < clipRight ? first + width : clipRight;
        if (start > end)
            return;
        int32_t key = keyLeft + (start - first) * keyStep;
        const int32_t index = static_cast<int32_t>(depthRow - DepthBuffer);
        markDepthWritten(index + start, index + end + 1);
        for (int32_t x = start; x <= end; ++x) {
            if (key > depthRow[x]) {
                depthRow[x] = static_cast<int16_t>(key);
                row[x] = colour;
            }
            key += keyStep;
        }
    }
};

// The ends of the current row, 16.16 positions and integer keys, and how
// they move from one row to the next.
struct Edges {
    int32_t xLeft;
    int32_t xRight;
    int32_t keyLeft;
    int32_t keyRight;
};

inline Edges stepped(const Edges& e, const Edges& step, int32_t times)
{
    return Edges{e.xLeft + times * step.xLeft, e.xRight + times * step.xRight, e.keyLeft + times * step.keyLeft,
                 e.keyRight + times * step.keyRight};
}

inline bool outsideInt16(int32_t v)
{
    return static_cast<uint32_t>(v - INT16_MIN) > UINT16_MAX;
}

inline bool offScreenRow(int32_t x)
{
    return static_cast<uint32_t>(x) >= static_cast<uint32_t>(ScreenWidth) * 65536u;
}

// The ends move linearly, so when they fit at the first and the last row of
// a part they fit at every row in between: keys in 16 bits and positions on
// the row. Usually they do; the ends of a degenerate triangle (two vertices
// on one pixel) can step with another edge's key slope and leave it.
inline bool vectorDomain(const Edges& e, const Edges& step, int32_t rows)
{
    const Edges last = stepped(e, step, rows - 1);
    return !(outsideInt16(e.keyLeft) || outsideInt16(e.keyRight) || outsideInt16(last.keyLeft) ||
             outsideInt16(last.keyRight) || offScreenRow(e.xLeft) || offScreenRow(e.xRight) ||
             offScreenRow(last.xLeft) || offScreenRow(last.xRight));
}

#if ORVANTH_VECTORS
using simd::I16x8;
using simd::U16x8;

// Lanes 0..n of a group of eight keep their keys under this ceiling, for
// n = 0..7; the lanes past them become the least 16-bit key, which is
// nearer than no entry and so leaves the pixel and its depth alone.
struct LaneCeilings {
    int16_t upTo[8][8];
    constexpr LaneCeilings() : upTo()
    {
        for (int n = 0; n < 8; ++n)
            for (int lane = 0; lane < 8; ++lane)
                upTo[n][lane] = lane <= n ? INT16_MAX : INT16_MIN;
    }
};
constexpr LaneCeilings laneCeilings;

ORVANTH_SIMD_INLINE U16x8 keysUpTo(U16x8 keys, int64_t n)
{
    return reinterpret_cast<U16x8>(
        simd::minimum(reinterpret_cast<I16x8>(keys), simd::load<I16x8>(laneCeilings.upTo[n])));
}

// Eight pixels of a span. A nearer key is a greater one, so the depth
// entries become the greater of key and entry, and the pixels take the
// colour where the key was greater.
ORVANTH_SIMD_INLINE void group(uint16_t* pixel, int16_t* depth, U16x8 keyBits, U16x8 colour)
{
    const I16x8 keys = reinterpret_cast<I16x8>(keyBits);
    const I16x8 oldDepth = simd::load<I16x8>(depth);
    const U16x8 nearer = reinterpret_cast<U16x8>(keys > oldDepth);
    simd::store(depth, simd::maximum(keys, oldDepth));
    const U16x8 oldPixels = simd::load<U16x8>(pixel);
    simd::store(pixel, oldPixels ^ (nearer & (oldPixels ^ colour)));
}

// The spans of rows rows from row y down, eight pixels at a time; Clipped,
// only the rows and columns inside the clip. Inside the vector domain
// keyStep is truncated toward zero, so every key of a span lies between its
// keyLeft and keyRight and fits in 16 bits too: the 16-bit lanes (unsigned,
// so that they step modulo 2^16; read as signed only to compare) hold the
// keys themselves, the signed 16-bit compare is the compare with the
// sign-extended entry, and a stored lane is the key's low 16 bits. Each
// group reads and writes back whole vectors, the lanes past the (clipped)
// span's end keeping what they read; those reads stay inside
// the arrays because the last row, 479, is never drawn. An empty row (the
// right end truncated left of the left one, or the span outside the clip)
// touches no memory at all.
template <bool Clipped>
ORVANTH_SIMD_INLINE Edges drawRowsVector(int32_t y, U16x8 colour, const Edges& e, const Edges& step, int32_t rows,
                                         const ClipRect& clip)
{
    // The rows above the clip are stepped over at once: the ends they leave
    // are those the row loop would have reached, so the rows drawn are the
    // same.
    int32_t skipped = 0;
    int32_t drawn = rows;
    if constexpr (Clipped) {
        const int32_t above = clip.top - y;
        skipped = above <= 0 ? 0 : above < rows ? above : rows;
        const int32_t below = y + rows - (clip.bottom + 1);
        drawn = rows - skipped - (below > 0 ? below : 0);
    }
    const Edges top = Clipped ? stepped(e, step, skipped) : e;
    const int32_t rowIndex = (y + skipped) * ScreenWidth;
    // Both buffers share one index, and the row's start and the left end's
    // column travel together in one 64-bit position: row index . 16.16 x.
    // The loop steps the span's width and its key rise instead of the right
    // end, so neither needs a subtraction per row, and the left key in every
    // lane of a vector, so it needs no broadcast per row. The clip's first
    // column travels as an index of its own.
    uint16_t* const pixels = FrameBuffer;
    int16_t* const depths = DepthBuffer;
    const U16x8 ramp = {0, 1, 2, 3, 4, 5, 6, 7};
    int64_t position = (static_cast<int64_t>(rowIndex) << 16) + top.xLeft;
    const int64_t positionStep = (static_cast<int64_t>(ScreenWidth) << 16) + step.xLeft;
    int64_t width = top.xRight - top.xLeft;
    const int64_t widthStep = step.xRight - step.xLeft;
    U16x8 leftKeys = simd::splat<U16x8>(top.keyLeft);
    const U16x8 leftKeyStep = simd::splat<U16x8>(step.keyLeft);
    int64_t rise = top.keyRight - top.keyLeft;
    const int64_t riseStep = step.keyRight - step.keyLeft;
    intptr_t clipFirst = rowIndex + clip.left;
    const intptr_t clipWidth = clip.right - clip.left;
    for (int32_t r = drawn; r > 0; --r) {
        int64_t after = width >> 16;  // pixels after the first
        if (__builtin_expect(after >= 0, 1)) {
            const int32_t keyStep = quotient64(rise, after);
            U16x8 keys = leftKeys + ramp * simd::splat<U16x8>(keyStep);
            intptr_t first = static_cast<intptr_t>(position >> 16);
            if constexpr (Clipped) {
                intptr_t last = first + static_cast<intptr_t>(after);
                if (last > clipFirst + clipWidth)
                    last = clipFirst + clipWidth;
                if (first < clipFirst) {
                    // The span starts at the key it reaches at the clip's edge.
                    keys += simd::splat<U16x8>((clipFirst - first) * keyStep);
                    first = clipFirst;
                }
                after = last - first;
            }
            if (!Clipped || after >= 0) {
                for (; __builtin_expect(after >= 8, 0); after -= 8, first += 8) {
                    group(pixels + first, depths + first, keys, colour);
                    keys += simd::splat<U16x8>(keyStep * 8);
                }
                group(pixels + first, depths + first, keysUpTo(keys, after), colour);
            }
        }
        position += positionStep;
        width += widthStep;
        leftKeys += leftKeyStep;
        rise += riseStep;
        if constexpr (Clipped)
            clipFirst += ScreenWidth;
    }
    return stepped(e, step, rows);
}

// A part in the vector domain, through the row loop without the clip's
// work when the whole triangle lies inside the clip.
ORVANTH_SIMD_INLINE Edges drawPartVector(bool inside, int32_t y, U16x8 colour, const Edges& e, const Edges& step,
                                         int32_t rows, const ClipRect& clip)
{
    if (__builtin_expect(inside, 1))
        return drawRowsVector<false>(y, colour, e, step, rows, clip);
    return drawRowsVector<true>(y, colour, e, step, rows, clip);
}

#endif

// The same rows one pixel at a time: the plain rasteriser's, and the
// vector one's for the parts outside its domain.
Edges drawRowsPlain(int32_t y, uint16_t colour, Edges e, const Edges& step, int32_t rows, const ClipRect& clip)
{
    const PlainSpan span{colour, clip.left, clip.right};
    for (; rows > 0; --rows, ++y) {
        if (y >= clip.top && y <= clip.bottom)
            span(FrameBuffer + y * ScreenWidth, DepthBuffer + y * ScreenWidth, e.xLeft, e.xRight, e.keyLeft,
                 e.keyRight);
        e.xLeft += step.xLeft;
        e.xRight += step.xRight;
        e.keyLeft += step.keyLeft;
        e.keyRight += step.keyRight;
    }
    return e;
}

// The rows of one part of a triangle, eight pixels at a time (Vector) or
// pixel by pixel.
template <bool Vector>
ORVANTH_SIMD_INLINE Edges drawPart(bool inside, int32_t y, uint16_t colour, const Edges& e, const Edges& step,
                                   int32_t rows, const ClipRect& clip)
{
#if ORVANTH_VECTORS
    if (Vector)
        return drawPartVector(inside, y, simd::splat<U16x8>(colour), e, step, rows, clip);
#endif
    (void)inside;
    return drawRowsPlain(y, colour, e, step, rows, clip);
}

// Sorting and edge stepping of a shaded triangle, with vector spans or
// plain ones. The vertex guarantees (on the screen, keys 0..32767) keep
// every edge quotient inside the domain of quotient(): |dx| * 65536 < 2^26,
// |dkey| < 2^15, heights < 480. The upper and the lower part go through the
// same row loop, one after the other; the clip only decides which of the
// rows and columns they visit.
template <bool Vector>
ORVANTH_SIMD_INLINE void fillTriangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2,
                                      uint16_t colour, const ClipRect& clip)
{
    // Three compare-and-swaps; equal rows never swap.
    const RasterVertex* A = &v0;
    const RasterVertex* B = &v1;
    const RasterVertex* C = &v2;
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
    const int32_t heightAC = C->y - A->y;
    if (heightAC == 0)
        return;
    // Rows A.y to C.y - 1 are visited, those inside the clip drawn. Nearly
    // every triangle lies inside the clip and is drawn without the clip's
    // work per row. The ends of the rows run along the edges, moved by the
    // slopes' truncation by less than a pixel, so the columns a span can
    // reach lie within a pixel of the vertices' columns. The vector rows stay
    // on their own rows; the lanes past a span's end are written back
    // unchanged.
    const int32_t leftmost = std::min(std::min(A->x, B->x), C->x);
    const int32_t rightmost = std::max(std::max(A->x, B->x), C->x);
    const bool inside =
        A->y >= clip.top && C->y <= clip.bottom + 1 && leftmost > clip.left && rightmost < clip.right;
    if (__builtin_expect(inside, 1)) {
        markDepthWritten(A->y * ScreenWidth, C->y * ScreenWidth);
    } else {
        const int32_t firstRow = A->y > clip.top ? A->y : clip.top;
        const int32_t endRow = C->y < clip.bottom + 1 ? C->y : clip.bottom + 1;
        if (firstRow >= endRow)
            return;
        markDepthWritten(firstRow * ScreenWidth, endRow * ScreenWidth);
    }
    const int32_t heightAB = B->y - A->y;
    const int32_t heightBC = C->y - B->y;
    const int32_t dxAC = quotient((C->x - A->x) * 65536, heightAC);
    const int32_t dzAC = quotient(C->depthKey - A->depthKey, heightAC);
    const int32_t dxAB = quotient((B->x - A->x) * 65536, heightAB);
    const int32_t dzAB = quotient(B->depthKey - A->depthKey, heightAB);
    const int32_t dxBC = quotient((C->x - B->x) * 65536, heightBC);
    const int32_t dzBC = quotient(C->depthKey - B->depthKey, heightBC);

    Edges e;
    bool leftFromB;  // the left end is the one that reached, or starts at, B
    if (heightAB > 0) {
        // Both ends start at A and each stays between A and the far end of
        // its own edge, so the vertex guarantees keep the upper part in the
        // vector domain.
        e = Edges{A->x * 65536, A->x * 65536, A->depthKey, A->depthKey};
        leftFromB = dxAC > dxAB;
        const Edges step = leftFromB ? Edges{dxAB, dxAC, dzAB, dzAC} : Edges{dxAC, dxAB, dzAC, dzAB};
        e = drawPart<Vector>(inside, A->y, colour, e, step, heightAB, clip);
    } else if (A->x < B->x) {
        e = Edges{A->x * 65536, B->x * 65536, A->depthKey, B->depthKey};
        leftFromB = false;
    } else {
        e = Edges{B->x * 65536, A->x * 65536, B->depthKey, A->depthKey};
        leftFromB = true;
    }
    if (heightBC <= 0)
        return;
    // The lower part carries on from the upper one's ends. When the end at B
    // takes BC's slopes and the other AC's, each stays on its own edge (the
    // end at B lies between A and B, truncated toward B's side of A) and the
    // part is in the vector domain; when the slopes are the other way round,
    // which only a degenerate triangle does, it is tested.
    const bool leftTakesBC = dxBC > dxAC;
    const Edges step = leftTakesBC ? Edges{dxBC, dxAC, dzBC, dzAC} : Edges{dxAC, dxBC, dzAC, dzBC};
    if (Vector && leftTakesBC != leftFromB && !vectorDomain(e, step, heightBC))
        drawPart<false>(inside, B->y, colour, e, step, heightBC, clip);
    else
        drawPart<Vector>(inside, B->y, colour, e, step, heightBC, clip);
}

// A mesh's triangles in order, shading and filling in one loop.
template <bool Vector>
ORVANTH_SIMD_INLINE void drawMesh(float shadeScale, const ClipRect& clip, const ProjectedVertex* vertices,
                                  const uint16_t (*corners)[3], int count, int r, int g, int b)
{
    for (int i = 0; i < count; ++i) {
        const ProjectedVertex& p0 = vertices[corners[i][0]];
        const ProjectedVertex& p1 = vertices[corners[i][1]];
        const ProjectedVertex& p2 = vertices[corners[i][2]];
        uint16_t colour;
        if (shadeTriangle(shadeScale, p0.screen, p1.screen, p2.screen, r, g, b, colour))
            fillTriangle<Vector>(p0.raster, p1.raster, p2.raster, colour, clip);
    }
}

// The rasteriser in each form the build has. On x86-64 the vector form is
// compiled twice: for the baseline instruction set and for processors with
// AVX2 and BMI2 (KernelForm::Wide), where the same operations take fewer
// instructions (three-operand vector forms, shifts that keep their
// source). The arithmetic is the same in all, so are the pixels; fused
// multiply-add is no part of any.
void fillPlain(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, uint16_t colour,
                const ClipRect& clip)
{
    fillTriangle<false>(v0, v1, v2, colour, clip);
}

void drawMeshPlain(float shadeScale, const ClipRect& clip, const ProjectedVertex* vertices,
                   const uint16_t (*corners)[3], int count, int r, int g, int b)
{
    drawMesh<false>(shadeScale, clip, vertices, corners, count, r, g, b);
}

#if ORVANTH_VECTORS
void fillVector(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, uint16_t colour,
                const ClipRect& clip)
{
    fillTriangle<true>(v0, v1, v2, colour, clip);
}

void drawMeshVector(float shadeScale, const ClipRect& clip, const ProjectedVertex* vertices,
                    const uint16_t (*corners)[3], int count, int r, int g, int b)
{
    drawMesh<true>(shadeScale, clip, vertices, corners, count, r, g, b);
}
#endif

#if ORVANTH_VECTORS && defined(__x86_64__)
#define WIDE_TARGET __attribute__((target("avx2,bmi2")))

WIDE_TARGET void fillWide(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, uint16_t colour,
                const ClipRect& clip)
{
    fillTriangle<true>(v0, v1, v2, colour, clip);
}

WIDE_TARGET void drawMeshWide(float shadeScale, const ClipRect& clip, const ProjectedVertex* vertices,
                              const uint16_t (*corners)[3], int count, int r, int g, int b)
{
    drawMesh<true>(shadeScale, clip, vertices, corners, count, r, g, b);
}
#endif

inline void fill(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, uint16_t colour,
                 const ClipRect& clip)
{
    switch (kernelForm()) {
#if ORVANTH_VECTORS && defined(__x86_64__)
    case KernelForm::Wide: fillWide(v0, v1, v2, colour, clip); return;
#endif
#if ORVANTH_VECTORS
    case KernelForm::Vector: fillVector(v0, v1, v2, colour, clip); return;
#endif
    default: fillPlain(v0, v1, v2, colour, clip); return;
    }
}

}  // namespace

int32_t exactQuotient(int32_t n, int32_t d)
{
    return quotient(n, d);
}

void pipelineInit(Pipeline3D& pipeline, float shadeScale)
{
    pipeline.angleX = 0.0f;
    pipeline.angleY = 0.0f;
    pipeline.angleZ = 0.0f;
    rebuildMatrix(pipeline);
    for (RasterVertex& v : pipeline.scratch)
        v = RasterVertex{0, 0, 0};
    pipeline.shadeScale = shadeScale;
    pipeline.clip = WholeScreenClip;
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
    ScreenVertex out;
    project(pipeline, wx, wy, wz, distance, focal, out);
    return out;
}

// Written field by field into place: a returned copy would be stored in
// pieces and read back whole, which the processor cannot forward.
void projectVertex(const Pipeline3D& pipeline, float wx, float wy, float wz, float distance, float focal,
                   ProjectedVertex& out)
{
#if ORVANTH_VECTORS
    if (kernelForm() != KernelForm::Plain) {
        projectAndConvertVector(pipeline, wx, wy, wz, distance, focal, out);
        return;
    }
#endif
    projectAndConvertPlain(pipeline, wx, wy, wz, distance, focal, out);
}

namespace {

void projectVerticesPlain(const Pipeline3D& pipeline, const float* xyz, int count, float distance, float focal,
                          ProjectedVertex* out)
{
    for (int i = 0; i < count; ++i, xyz += 3)
        projectAndConvertPlain(pipeline, xyz[0], xyz[1], xyz[2], distance, focal, out[i]);
}

#if ORVANTH_VECTORS
// Two points at a time, one in each lane of the two-lane double vectors:
// the same operations in the same order as projectAndConvertPlain, each
// lane rounded as the scalar operation would be.
void projectVerticesVector(const Pipeline3D& pipeline, const float* xyz, int count, float distance, float focal,
                           ProjectedVertex* out)
{
    using simd::F32x2;
    using simd::F64x2;
    using simd::I32x2;
    const float* m = pipeline.matrix.m;
    F64x2 row[9];
    for (int k = 0; k < 9; ++k)
        row[k] = simd::splat<F64x2>(m[k]);
    const double numerator = DepthNumerator;
    int i = 0;
    for (; i + 2 <= count; i += 2, xyz += 6, out += 2) {
        const F64x2 x = {xyz[0], xyz[3]};
        const F64x2 y = {xyz[1], xyz[4]};
        const F64x2 z = {xyz[2], xyz[5]};
        const F32x2 vx = __builtin_convertvector(row[0] * x + row[1] * y + row[2] * z, F32x2);
        const F32x2 vy = __builtin_convertvector(row[3] * x + row[4] * y + row[5] * z, F32x2);
        const F32x2 vz = __builtin_convertvector(row[6] * x + row[7] * y + row[8] * z, F32x2);
        const F32x2 depth = __builtin_convertvector(__builtin_convertvector(vz, F64x2) + distance, F32x2);
        const F64x2 depths = __builtin_convertvector(depth, F64x2);
        const F64x2 f = focal / depths;
        const I32x2 keys = __builtin_convertvector(numerator / depths, I32x2);
        const F32x2 sx = __builtin_convertvector(__builtin_convertvector(vx, F64x2) * f + 320.0, F32x2);
        const F32x2 sy = __builtin_convertvector(240.0 - f * __builtin_convertvector(vy, F64x2), F32x2);
        const I32x2 rx = __builtin_convertvector(sx, I32x2);
        const I32x2 ry = __builtin_convertvector(sy, I32x2);
        for (int lane = 0; lane < 2; ++lane) {
            out[lane].screen = ScreenVertex{sx[lane], sy[lane], depth[lane]};
            out[lane].raster = RasterVertex{rx[lane], ry[lane], keys[lane]};
        }
    }
    if (i < count)
        projectAndConvertVector(pipeline, xyz[0], xyz[1], xyz[2], distance, focal, *out);
}
#endif

}  // namespace

void projectVertices(const Pipeline3D& pipeline, const float* xyz, int count, float distance, float focal,
                     ProjectedVertex* out)
{
#if ORVANTH_VECTORS
    if (kernelForm() != KernelForm::Plain) {
        projectVerticesVector(pipeline, xyz, count, distance, focal, out);
        return;
    }
#endif
    projectVerticesPlain(pipeline, xyz, count, distance, focal, out);
}

void drawTriangle(Pipeline3D& pipeline, const ScreenVertex& p0, const ScreenVertex& p1,
                  const ScreenVertex& p2, int r, int g, int b)
{
    uint16_t colour;
    if (!shadeTriangle(pipeline.shadeScale, p0, p1, p2, r, g, b, colour))
        return;
    RasterVertex* v = pipeline.scratch;
    v[0] = toRaster(p0);
    v[1] = toRaster(p1);
    v[2] = toRaster(p2);
    fill(v[0], v[1], v[2], colour, pipeline.clip);
}

void drawProjectedTriangle(const Pipeline3D& pipeline, const ProjectedVertex& p0, const ProjectedVertex& p1,
                           const ProjectedVertex& p2, int r, int g, int b)
{
    uint16_t colour;
    if (!shadeTriangle(pipeline.shadeScale, p0.screen, p1.screen, p2.screen, r, g, b, colour))
        return;
    fill(p0.raster, p1.raster, p2.raster, colour, pipeline.clip);
}

void drawProjectedTriangles(const Pipeline3D& pipeline, const ProjectedVertex* vertices,
                            const uint16_t (*corners)[3], int count, int r, int g, int b)
{
    switch (kernelForm()) {
#if ORVANTH_VECTORS && defined(__x86_64__)
    case KernelForm::Wide:
        drawMeshWide(pipeline.shadeScale, pipeline.clip, vertices, corners, count, r, g, b);
        return;
#endif
#if ORVANTH_VECTORS
    case KernelForm::Vector:
        drawMeshVector(pipeline.shadeScale, pipeline.clip, vertices, corners, count, r, g, b);
        return;
#endif
    default:
        drawMeshPlain(pipeline.shadeScale, pipeline.clip, vertices, corners, count, r, g, b);
        return;
    }
}
