// progress.cpp - the progress line.
#include "tools/render/progress.h"

#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// This state is shared by the three progress calls; progressStart must run first, since it sets
// the clock origin and resets drawnOnce for each run.
uint64_t expected = 0;
FrameRate rate;
Clock::time_point started;
Clock::time_point lastDrawn;
bool terminal = false;
bool drawnOnce = false;

void draw(uint64_t done, const char* scene, bool last)
{
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    // Frames divided by the exact rate: 300 frames at 60000/1001 give 5.005 seconds of clip.
    const double showSeconds = static_cast<double>(done) * static_cast<double>(rate.denominator) /
                               static_cast<double>(rate.numerator);
    const double speed = elapsed > 0 ? showSeconds / elapsed : 0.0;
    // The total grows with done once the estimate is passed, so the bar cannot overrun its 24
    // cells and total - done below cannot wrap around.
    const uint64_t total = expected > done ? expected : done;
    const int barWidth = 24;
    const int filled = total ? static_cast<int>(static_cast<double>(done) * barWidth / static_cast<double>(total)) : 0;
    char bar[barWidth + 1];
    for (int i = 0; i < barWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[barWidth] = 0;
    char left[32];
    if (last) {
        const unsigned s = static_cast<unsigned>(elapsed + 0.5);
        std::snprintf(left, sizeof left, "took %u:%02u", s / 60, s % 60);
    } else if (done > 0 && elapsed > 0) {
        // Assumes the average pace so far holds: 300 of 1200 frames in 10 s leaves 900 * 10 / 300
        // = 30 s, shown as "0:30 left".
        const double remaining = static_cast<double>(total - done) * elapsed / static_cast<double>(done);
        const unsigned s = static_cast<unsigned>(remaining + 0.5);
        std::snprintf(left, sizeof left, "%u:%02u left", s / 60, s % 60);
    } else {
        std::snprintf(left, sizeof left, "--:-- left");
    }
    // On a terminal, the carriage return rewrites the line and the escape erases what a longer
    // previous line left behind.
    std::fprintf(stderr, "%s[%s] %llu/%llu frames  %-15s %5.1fx real time  %s%s", terminal ? "\r" : "", bar,
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                 scene ? scene : "", speed, left, terminal ? "\033[K" : "\n");
    if (last && terminal)
        std::fputc('\n', stderr);
    std::fflush(stderr);
    drawnOnce = true;
}

}  // namespace

void progressStart(uint64_t expectedFrames, const FrameRate& fps)
{
    expected = expectedFrames;
    rate = fps;
    started = Clock::now();
    lastDrawn = started;
    terminal = isatty(STDERR_FILENO) != 0;
    drawnOnce = false;
}

void progressUpdate(uint64_t framesDone, const char* scene)
{
    const Clock::time_point now = Clock::now();
    const auto interval = terminal ? std::chrono::milliseconds(200) : std::chrono::milliseconds(5000);
    if (now - lastDrawn < interval && drawnOnce)
        return;
    // The first line waits 200 ms even when not on a terminal; a shorter run prints only its final
    // line.
    if (!drawnOnce && now - started < std::chrono::milliseconds(200))
        return;
    lastDrawn = now;
    draw(framesDone, scene, false);
}

void progressFinish(uint64_t framesDone, const char* scene)
{
    // Skips the interval check, so the final counts are drawn however recent the last update was.
    draw(framesDone, scene, true);
}
