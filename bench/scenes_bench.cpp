// scenes_bench.cpp - what one frame of each scene costs, in frame copies.
//
// The show is set up as it runs (headless display, the default pictures,
// every scene's tables), then each scene's frame routine is timed in steady
// state: after its first frame, with its own state advancing from call to
// call. One memcpy of a whole 614400-byte frame, timed in the same run, is
// the yardstick: each benchmark reports its time as a multiple of it
// ("copies"), which says more than nanoseconds across machines.
//
// A shared machine's load changes from second to second, so the yardstick
// is timed between the iterations of each benchmark itself (a few copies
// after every sixteen iterations, off the benchmark's own clock), and
// "copies" is the median iteration over the median copy: a busy spell slows
// both alike instead of whichever happened to run in it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/scene_frames.h"
#include "driver/demo.h"
#include "driver/images.h"
#include "render/framebuffer.h"
#include "render/pipeline3d.h"
#include "render/tube.h"
#include "scenes/pyramid.h"
#include "scenes/sphere_tube.h"

namespace {

// The yardstick's buffers, a frame each, apart from everything the show uses.
std::vector<uint16_t> copyFrom(ScreenPixels, 1);
std::vector<uint16_t> copyTo(ScreenPixels, 2);

double nanoseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::nano>(d).count();
}

double timeOneCopy()
{
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(copyTo.data(), copyFrom.data(), ScreenPixels * 2);
    benchmark::DoNotOptimize(copyTo.data());
    benchmark::ClobberMemory();
    return nanoseconds(std::chrono::steady_clock::now() - start);
}

double median(std::vector<double>& samples)
{
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// Each iteration timed on its own, and the yardstick between them.
template <typename Body>
void timeLoop(benchmark::State& state, Body body)
{
    std::vector<double> iterations, copies;
    iterations.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        benchmark::ClobberMemory();
        iterations.push_back(nanoseconds(std::chrono::steady_clock::now() - start));
        if (iterations.size() % 16 == 0) {
            state.PauseTiming();
            for (int k = 0; k < 4; ++k)
                copies.push_back(timeOneCopy());
            state.ResumeTiming();
        }
    }
    if (copies.empty())
        copies.push_back(timeOneCopy());
    state.counters["copies"] = median(iterations) / median(copies);
}

template <typename Frame>
void runFrames(benchmark::State& state, Frame frame)
{
    frame();  // the first frame paints the background
    timeLoop(state, frame);
}

// The yardstick itself, against itself: about 1.
void BM_FrameCopy(benchmark::State& state)
{
    timeLoop(state, [] {
        std::memcpy(copyFrom.data(), copyTo.data(), ScreenPixels * 2);
        benchmark::DoNotOptimize(copyFrom.data());
    });
}

void BM_Scene(benchmark::State& state, const SceneFrame* scene)
{
    runFrames(state, scene->frame);
}

// The scenes, in the table's order, as BM_<name>.
bool registerScenes()
{
    for (int i = 0; i < SceneFrameCount; ++i)
        benchmark::RegisterBenchmark((std::string("BM_") + sceneFrames()[i].name).c_str(), BM_Scene, &sceneFrames()[i]);
    return true;
}

// drawTriangle itself, on the triangles of the pyramid and of the sphere-path
// tube as their scenes' first frames project them (identity rotation). Each
// iteration clears the depth buffer first, so that every triangle draws.
using Triangle = std::array<ScreenVertex, 3>;

std::vector<Triangle> pyramidTriangles()
{
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.033333335f);
    std::vector<Triangle> triangles;
    const PyramidMesh& mesh = pyramidMesh();
    for (int i = 0; i < mesh.count; ++i) {
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            const PyramidVertex& v = mesh.triangle[i].v[k];
            t[k] = projectPoint(pipeline, v.x, v.y, v.z, 20.0f, 180.0f);
        }
        triangles.push_back(t);
    }
    return triangles;
}

std::vector<Triangle> tubeTriangles()
{
    Pipeline3D pipeline;
    pipelineInit(pipeline, 0.01f);
    static TubeRings rings;
    buildTubeRings(pipeline, [](float s, const void*) { return spherePath(s, 0.0f); }, nullptr, rings);
    std::vector<Triangle> triangles;
    for (int i = 1; i < TubeRingCount; ++i) {
        const ProjectedVertex* A = rings.corner[i - 1];
        const ProjectedVertex* B = rings.corner[i];
        for (int j = 0; j < TubeRingCorners - 1; ++j) {
            triangles.push_back({B[j + 1].screen, A[j + 1].screen, A[j].screen});
            triangles.push_back({B[j + 1].screen, A[j].screen, B[j].screen});
        }
    }
    return triangles;
}

void drawTriangles(benchmark::State& state, const std::vector<Triangle>& triangles, float shadeScale, int r,
                   int g, int b)
{
    Pipeline3D pipeline;
    pipelineInit(pipeline, shadeScale);
    timeLoop(state, [&] {
        clearDepthBuffer();
        for (const Triangle& t : triangles)
            drawTriangle(pipeline, t[0], t[1], t[2], r, g, b);
    });
}

void BM_DrawTrianglePyramid(benchmark::State& state)
{
    drawTriangles(state, pyramidTriangles(), 0.033333335f, 255, 155, 115);
}

void BM_DrawTriangleTube(benchmark::State& state)
{
    drawTriangles(state, tubeTriangles(), 0.01f, 140, 191, 255);
}

void BM_FillRectBand(benchmark::State& state)
{
    timeLoop(state, [] { fillRect(38400, 640, 360, 0xFFFF); });
}

void BM_CopyPixelsBand(benchmark::State& state)
{
    timeLoop(state, [] { copyPixels(FrameBuffer + 38400, CowPicture + 38400, 230400); });
}

void BM_CopyStridedTubeSquare(benchmark::State& state)
{
    timeLoop(state, [] { copyStrided(FrameBuffer + 70 * 640 + 140, PlainPicture + 70 * 640 + 140, 340, 340, 600, 600); });
}

void BM_CopyStridedKeyedHalfPicture(benchmark::State& state)
{
    timeLoop(state, [] { copyStridedKeyed(FrameBuffer + 190 * 640 + 320, MainPicture, 160, 200, 960, 320); });
}

void BM_CopyRectKeyedTitleStrip(benchmark::State& state)
{
    timeLoop(state, [] { copyRectKeyed(FrameBuffer, LogoPicture, 378, 351, 239, 55, 60); });
}

void BM_BlendRectHalfBox(benchmark::State& state)
{
    timeLoop(state, [] { blendRectHalf(FrameBuffer, 525, 341, 115, 67, 0x8DFF); });
}

// The whole buffer, as after a frame drawn from the top row to the bottom one.
void BM_ClearDepthBuffer(benchmark::State& state)
{
    timeLoop(state, [] {
        forgetDepthBufferContents();
        clearDepthBuffer();
    });
}

}  // namespace

BENCHMARK(BM_FrameCopy);
// Registered here, between the static registrations, to keep this order.
[[maybe_unused]] const bool scenesRegistered = registerScenes();
BENCHMARK(BM_DrawTrianglePyramid);
BENCHMARK(BM_DrawTriangleTube);
BENCHMARK(BM_FillRectBand);
BENCHMARK(BM_CopyPixelsBand);
BENCHMARK(BM_CopyStridedTubeSquare);
BENCHMARK(BM_CopyStridedKeyedHalfPicture);
BENCHMARK(BM_CopyRectKeyedTitleStrip);
BENCHMARK(BM_BlendRectHalfBox);
BENCHMARK(BM_ClearDepthBuffer);

int main(int argc, char** argv)
{
    if (!setUpShow(ORVANTH_BINARY_DIR "/data")) {
        std::fprintf(stderr, "orvanth-bench: the default data in %s/data is missing or unusable\n",
                     ORVANTH_BINARY_DIR);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
