// maths_bench.cpp - the show's sine, cosine and arc tangent against the C
// library's, per call, on the show's own arguments.
//
// The arguments are recorded in the order the show passes them: the scenes'
// set-up (their tables) and then 300 frames of each scene, the whole lot
// once per benchmark iteration. BM_Show* and BM_Libc* of one function run
// the same list; "per_call" is the figure to compare. Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=N so
// that the two alternate on a shared machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/scene_frames.h"
#include "render/show_math.h"

namespace {

std::vector<double> sineArguments, cosineArguments, arcTangentY, arcTangentX;

void record(ShowMathFunction f, double a, double b)
{
    if (f == ShowMathFunction::Sin)
        sineArguments.push_back(a);
    else if (f == ShowMathFunction::Cos)
        cosineArguments.push_back(a);
    else {
        arcTangentY.push_back(a);
        arcTangentX.push_back(b);
    }
}

// "per_call": seconds per call (printed as 21.3n for 21.3 ns).
void perCallCounter(benchmark::State& state, size_t calls)
{
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(calls), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Function>
void perCall(benchmark::State& state, const std::vector<double>& arguments, Function f)
{
    for (auto _ : state) {
        double sum = 0;
        for (double x : arguments)
            sum += f(x);
        benchmark::DoNotOptimize(sum);
    }
    perCallCounter(state, arguments.size());
}

template <typename Function>
void perCallPairs(benchmark::State& state, Function f)
{
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 0; i < arcTangentY.size(); ++i)
            sum += f(arcTangentY[i], arcTangentX[i]);
        benchmark::DoNotOptimize(sum);
    }
    perCallCounter(state, arcTangentY.size());
}

void BM_ShowSin(benchmark::State& state)
{
    perCall(state, sineArguments, [](double x) { return showSin(x); });
}
void BM_LibcSin(benchmark::State& state)
{
    perCall(state, sineArguments, [](double x) { return std::sin(x); });
}
void BM_ShowCos(benchmark::State& state)
{
    perCall(state, cosineArguments, [](double x) { return showCos(x); });
}
void BM_LibcCos(benchmark::State& state)
{
    perCall(state, cosineArguments, [](double x) { return std::cos(x); });
}
void BM_ShowAtan2(benchmark::State& state)
{
    perCallPairs(state, [](double y, double x) { return showAtan2(y, x); });
}
void BM_LibcAtan2(benchmark::State& state)
{
    perCallPairs(state, [](double y, double x) { return std::atan2(y, x); });
}

BENCHMARK(BM_ShowSin);
BENCHMARK(BM_LibcSin);
BENCHMARK(BM_ShowCos);
BENCHMARK(BM_LibcCos);
BENCHMARK(BM_ShowAtan2);
BENCHMARK(BM_LibcAtan2);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    setShowMathObserver(record);
    if (!setUpShow(ORVANTH_BINARY_DIR "/data")) {
        std::fprintf(stderr, "orvanth-maths-bench: no default data in %s\n", ORVANTH_BINARY_DIR "/data");
        return 1;
    }
    for (int i = 0; i < SceneFrameCount; ++i)
        for (int frame = 0; frame < 300; ++frame)
            sceneFrames()[i].frame();
    setShowMathObserver(nullptr);
    std::printf("show's arguments: %zu sines, %zu cosines, %zu arc tangents\n", sineArguments.size(),
                cosineArguments.size(), arcTangentY.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
