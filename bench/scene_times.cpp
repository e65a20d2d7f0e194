// scene_times.cpp - orvanth-scene-times: each scene's frame time, measured
// the same way natively and in a web page (bench/web_bench.sh runs both in
// one go and prints the ratios).
//
//   orvanth-scene-times DATA_DIR [SECONDS]
//
// prints "NAME MICROSECONDS" for every scene of bench/scene_frames.h (the
// median frame) and for FrameCopy, one memcpy of a whole frame. A browser's
// clock is coarse (a tenth of a millisecond), so frames are timed in
// batches of about 5 ms each, and the median is that of the batches'
// averages. The scenes take their turns round by round, SECONDS in all
// (default 8), so that a busy spell of a shared machine falls on all alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/scene_frames.h"
#include "render/framebuffer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double BatchMicros = 5000.0;
constexpr int Rounds = 8;

std::vector<uint16_t> copyFrom(ScreenPixels, 1);
std::vector<uint16_t> copyTo(ScreenPixels, 2);

void frameCopy()
{
    std::memcpy(copyTo.data(), copyFrom.data(), ScreenPixels * 2);
    std::swap(copyFrom, copyTo);
}

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Subject {
    const char* name;
    void (*frame)();
    int batch = 1;  // frames per batch
    std::vector<double> perFrame;
};

// One batch: the average time of its frames.
double timeBatch(Subject& s)
{
    const auto start = Clock::now();
    for (int i = 0; i < s.batch; ++i)
        s.frame();
    return micros(Clock::now() - start) / s.batch;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvanth-scene-times DATA_DIR [SECONDS]\n");
        return 1;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 8.0;
    if (!setUpShow(argv[1])) {
        std::fprintf(stderr, "orvanth-scene-times: the data in %s is missing or unusable\n", argv[1]);
        return 2;
    }
    std::vector<Subject> subjects;
    subjects.push_back(Subject{"FrameCopy", frameCopy, 1, {}});
    for (int i = 0; i < SceneFrameCount; ++i)
        subjects.push_back(Subject{sceneFrames()[i].name, sceneFrames()[i].frame, 1, {}});

    // First frames (the backgrounds), then batches of about 5 ms.
    for (Subject& s : subjects) {
        s.frame();
        while (timeBatch(s) * s.batch < BatchMicros && s.batch < (1 << 20))
            s.batch *= 2;
    }
    const double turnMicros = seconds * 1e6 / (Rounds * static_cast<double>(subjects.size()));
    for (int round = 0; round < Rounds; ++round) {
        for (Subject& s : subjects) {
            const auto start = Clock::now();
            do
                s.perFrame.push_back(timeBatch(s));
            while (micros(Clock::now() - start) < turnMicros);
        }
    }
    for (Subject& s : subjects) {
        std::nth_element(s.perFrame.begin(), s.perFrame.begin() + s.perFrame.size() / 2, s.perFrame.end());
        std::printf("%s %.2f\n", s.name, s.perFrame[s.perFrame.size() / 2]);
    }
    return 0;
}
