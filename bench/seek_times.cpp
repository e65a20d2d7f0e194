// seek_times.cpp - orvanth-seek-times: what a move through the show costs.
//
//   orvanth-seek-times DATA_DIR
//
// The show set up as it runs (headless display, the pictures, every
// scene's tables, the song on the headless clock and the moments of every
// pass worked out), then, for the moments that cost most to reach (the
// last pass before each clean point that follows passes which are not
// clean, and the last pass of each chapter), the time of what a key press
// sets going before the next frame reaches the screen: the rebuild from the
// latest clean point, the song moved there, the moment's own frame drawn.
// The clean points are listed first, as runs of passes. Each move is timed
// three times and the best kept; the worst of them is the
// figure that counts. Then a pause and a resume (the song moved back to the
// moment shown) and a plain pass, for comparison. Run it on one core:
//   taskset -c 0 build/orvanth-seek-times build/data
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/scene_frames.h"
#include "driver/controls.h"
#include "driver/demo.h"
#include "driver/rebuild.h"
#include "driver/timeline.h"
#include "platform/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A move to the pass as a key press makes it, up to its frame.
double timeMove(uint64_t pass)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        seekToPass(pass);
        dispatchScene(passPosition(pass));
        best = std::min(best, millisSince(start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvanth-seek-times DATA_DIR\n");
        return 1;
    }
    headless::useSongClock(true);
    headless::setConsoleStream(nullptr);
    if (!setUpShow(argv[1])) {
        std::fprintf(stderr, "orvanth-seek-times: the data in %s is missing or unusable\n", argv[1]);
        return 2;
    }
    sys::MusicModule* module = sys::musicLoadModule(SongFileName);
    if (!module || !sys::musicPlayModule(module, 0)) {
        std::fprintf(stderr, "orvanth-seek-times: the song cannot be played\n");
        return 2;
    }
    const auto prepareStart = Clock::now();
    if (!prepareRebuild(module)) {
        std::fprintf(stderr, "orvanth-seek-times: the song cannot be looked into\n");
        return 2;
    }
    std::printf("moments of %llu passes worked out: %.1f ms\n", static_cast<unsigned long long>(showPasses()),
                millisSince(prepareStart));
    controlsStart();
    // The clean points, as runs of consecutive passes.
    for (uint64_t k = 0; k < showPasses();) {
        const bool clean = isCleanPass(k);
        uint64_t end = k;
        while (end + 1 < showPasses() && isCleanPass(end + 1) == clean)
            ++end;
        std::printf("%s passes %llu-%llu (MusicPosition %u-%u, %s to %s)\n", clean ? "clean    " : "not clean",
                    static_cast<unsigned long long>(k + 1), static_cast<unsigned long long>(end + 1),
                    passPosition(k), passPosition(end), showChapters()[chapterOf(k)].name,
                    showChapters()[chapterOf(end)].name);
        k = end + 1;
    }

    // The costly moments: before each clean point that ends a stretch of
    // passes that are not, and each chapter's last pass.
    std::vector<uint64_t> moments;
    for (uint64_t k = 1; k + 1 < showPasses(); ++k)
        if (!isCleanPass(k) && isCleanPass(k + 1))
            moments.push_back(k);
    const auto& chapters = showChapters();
    for (size_t c = 1; c < chapters.size(); ++c)
        moments.push_back(chapters[c].firstPass - 1);
    moments.push_back(showPasses() - 2);
    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());

    double worst = 0;
    uint64_t worstPass = 0;
    for (const uint64_t pass : moments) {
        const double ms = timeMove(pass);
        std::printf("move to %7.3f s (pass %llu, %llu passes drawn from pass %llu, %s): %6.1f ms\n",
                    static_cast<double>(pass) / LivePassRate, static_cast<unsigned long long>(pass + 1),
                    static_cast<unsigned long long>(pass - latestCleanPass(pass)),
                    static_cast<unsigned long long>(latestCleanPass(pass) + 1), chapters[chapterOf(pass)].name,
                    ms);
        if (ms > worst) {
            worst = ms;
            worstPass = pass;
        }
    }
    std::printf("worst move: %.1f ms, to %.3f s\n", worst, static_cast<double>(worstPass) / LivePassRate);

    // A pause and a resume (the song moved back to the moment shown), against
    // one pass of the scene there, half way through the pyramid.
    const uint64_t middle = (chapters[3].firstPass + chapters[4].firstPass) / 2;
    seekToPass(middle);
    double pause = 1e9, resume = 1e9, pass = 1e9;
    for (int run = 0; run < 20; ++run) {
        auto start = Clock::now();
        setShowPaused(true);
        pause = std::min(pause, millisSince(start));
        start = Clock::now();
        setShowPaused(false);
        sys::musicSeek(passSample(middle + run));
        resume = std::min(resume, millisSince(start));
        start = Clock::now();
        dispatchScene(passPosition(middle + run));
        pass = std::min(pass, millisSince(start));
    }
    std::printf("pause: %.3f ms; resume, the song moved back to the moment shown: %.3f ms; "
                "one pass of the pyramid: %.3f ms\n",
                pause, resume, pass);
    return 0;
}
