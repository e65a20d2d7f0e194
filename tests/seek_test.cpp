// Moments of the show after a move: every frame is the one the show played
// from its start at 60 passes a second draws there, the golden list's line
// for that pass. Through the renderer's --start and through the live
// driver's keys on the headless platform, from every chapter's start and
// from moments chosen at random once; each such frame comes from a rebuild
// from the latest clean point, so these runs prove the clean points they
// start from. Also the pause: the frame stands still, the overlay says
// where the show is, and after it the frames go on in step.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/controls.h"
#include "driver/demo.h"
#include "driver/rebuild.h"
#include "driver/timeline.h"
#include "platform/headless.h"
#include "support/child_show.h"
#include "support/frame_checksum.h"

namespace {

constexpr uint64_t SamplesPerPass = sys::SongSampleRate / LivePassRate;

struct GoldenLine {
    uint32_t position;
    std::string crc;
};

// The golden list by pass (counted from 0: line n + 1 is pass n).
const std::vector<GoldenLine>& golden()
{
    static std::vector<GoldenLine> lines = [] {
        std::vector<GoldenLine> read;
        std::ifstream in(std::string(ORVANTH_SOURCE_DIR) + "/tests/golden/show60.crc");
        unsigned long pass = 0, position = 0;
        std::string crc;
        while (in >> pass >> position >> crc)
            read.push_back(GoldenLine{static_cast<uint32_t>(position), crc});
        return read;
    }();
    return lines;
}

// The passes at which the chapters begin in the golden list: the scenes'
// first MusicPositions in the order they first appear.
std::vector<uint64_t> chapterStarts()
{
    const uint32_t firstPositions[] = {0, 512, 640, 768, 1024, 1600, 1856};
    std::vector<uint64_t> starts;
    for (const uint32_t p : firstPositions)
        for (size_t k = 0; k < golden().size(); ++k)
            if (golden()[k].position >= p) {
                starts.push_back(k);
                break;
            }
    return starts;
}

// ---- The live driver, its keys queued on the headless platform --------------

// A key, then the number of presents before the next one.
struct Step {
    int key;
    int presents;
};

// Runs the show in a child on the song clock at 60 passes a second (each
// pass's audio rendered after its present, as the renderer does), pressing
// the keys in turn, and returns what each present showed: for a pass that
// was played its moment's pass, position and checksum; for a present during
// a pause, pass -1 and the checksum.
struct Shown {
    long long pass;
    uint32_t position;
    std::string crc;
    bool overlay;
    std::string time;
};

std::vector<Shown> watch(const std::vector<Step>& steps, ChildShowResult& result)
{
    result = runChildShow([steps] {
        sys::setDataDirectory(defaultDataDirectory().c_str());
        headless::useSongClock(true);
        static bool played = false;
        static bool started = false;
        static long long pass = 0;
        static uint32_t position = 0;
        static size_t step = 0;
        static int presentsLeft = 1;
        static std::vector<Step> keys;
        static FILE* log = std::fopen("shown.txt", "w");
        keys = steps;
        headless::setStatusObserver([](const sys::PlayStatus& status) {
            countChildPass();
            played = true;
            started = true;
            pass = static_cast<long long>(sys::musicPlaySample() / SamplesPerPass);
            position = status.order * 64 + status.row;
        });
        headless::setPresentHook([](const uint16_t*) {
            if (played || showPaused()) {
                const sys::DisplayOverlay& o = headless::displayOverlay();
                std::fprintf(log, "%lld %u %08x %d %s\n", played ? pass : -1, position, frameCrc(0),
                             o.shown ? 1 : 0, o.time.empty() ? "-" : o.time.substr(0, o.time.find(' ')).c_str());
            }
            if (played) {
                std::vector<int16_t> audio(2 * SamplesPerPass);
                headless::renderSongAudio(audio.data(), SamplesPerPass);
                played = false;
            }
            if (started && --presentsLeft == 0) {
                headless::queueKey(step < keys.size() ? keys[step].key : 27);
                presentsLeft = step < keys.size() ? keys[step].presents : 1000000;
                ++step;
            }
        });
    });
    std::vector<Shown> shown;
    std::ifstream in(result.directory + "/shown.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Shown s{};
        int overlay = 0;
        fields >> s.pass >> s.position >> s.crc >> overlay >> s.time;
        s.overlay = overlay != 0;
        shown.push_back(s);
    }
    return shown;
}

// Every played frame is the golden list's for its pass.
void expectGoldenFrames(const std::vector<Shown>& shown)
{
    ASSERT_FALSE(golden().empty());
    for (const Shown& s : shown) {
        if (s.pass < 0)
            continue;
        ASSERT_LT(static_cast<size_t>(s.pass), golden().size());
        const GoldenLine& g = golden()[static_cast<size_t>(s.pass)];
        ASSERT_EQ(s.position, g.position) << "pass " << s.pass + 1;
        ASSERT_EQ(s.crc, g.crc) << "pass " << s.pass + 1;
    }
}

// The 20 random moments of the live runs, chosen once: a tenth of the show,
// then that many 5 s steps (back when negative).
const std::pair<int, int> RandomMoves[] = {
    {5, -2}, {6, 2}, {0, -3}, {8, -3}, {5, 1},  {0, 1}, {3, -3}, {1, 0},  {6, -3}, {3, -3},
    {8, 0},  {0, 3}, {9, -3}, {3, 2},  {9, -3}, {9, 1}, {6, -3}, {3, -3}, {8, 3},  {2, -1},
};

TEST(Seek, EveryChapterByPageDownAndHomeShowsTheGoldenFrames)
{
    std::vector<Step> steps;
    steps.push_back({'x', 30});  // the show's first half second, then Page Down six times
    for (int c = 0; c < 6; ++c)
        steps.push_back({sys::KeyPageDown, c < 5 ? 120 : 60});
    steps.push_back({sys::KeyPageUp, 120});  // within 2 s of its start: the chapter before
    steps.push_back({sys::KeyHome, 200});
    ChildShowResult result;
    const std::vector<Shown> shown = watch(steps, result);
    ASSERT_EQ(result.status, 0) << result.output << result.errors;
    expectGoldenFrames(shown);
    // Each chapter's start was shown, the one before the last twice, the start twice.
    std::map<long long, int> seen;
    for (const Shown& s : shown)
        ++seen[s.pass];
    for (const uint64_t start : chapterStarts())
        EXPECT_GE(seen[static_cast<long long>(start)], 1) << "chapter at pass " << start + 1;
    EXPECT_EQ(seen[0], 2);
    EXPECT_EQ(seen[static_cast<long long>(chapterStarts()[5])], 2);
    // The overlay is shown for 2 s after a move: here after the last, Home.
    ASSERT_GE(shown.size(), 30u + 8 * 120u);
    const size_t home = shown.size() - 200;
    EXPECT_EQ(shown[home].pass, 0);
    EXPECT_FALSE(shown[home - 1].overlay && shown[home - 1].pass == 0);
    EXPECT_TRUE(shown[home].overlay);
    EXPECT_TRUE(shown[home + 119].overlay);
    EXPECT_FALSE(shown[home + 120].overlay);
    EXPECT_EQ(shown[home + 119].time, "0:01");
}

TEST(Seek, RandomMomentsByTheKeysShowTheGoldenFrames)
{
    std::vector<Step> steps;
    steps.push_back({'x', 10});
    for (const auto& [tenth, fives] : RandomMoves) {
        steps.push_back({'0' + tenth, fives == 0 ? 120 : 2});
        for (int i = 0; i < (fives < 0 ? -fives : fives); ++i)
            steps.push_back(
                {fives < 0 ? sys::KeyLeft : sys::KeyRight, i + 1 == (fives < 0 ? -fives : fives) ? 120 : 2});
    }
    ChildShowResult result;
    const std::vector<Shown> shown = watch(steps, result);
    ASSERT_EQ(result.status, 0) << result.output << result.errors;
    expectGoldenFrames(shown);
    EXPECT_GE(shown.size(), 20 * 120u);
}

TEST(Seek, APauseHoldsTheFrameAndTheShowGoesOnInStep)
{
    // Half a second, Space, 30 presents paused (a move among them), Space,
    // then two seconds.
    const std::vector<Step> steps = {{'x', 30}, {' ', 15}, {sys::KeyRight, 15}, {' ', 120}};
    ChildShowResult result;
    const std::vector<Shown> shown = watch(steps, result);
    ASSERT_EQ(result.status, 0) << result.output << result.errors;
    expectGoldenFrames(shown);
    size_t firstPaused = 0;
    while (firstPaused < shown.size() && shown[firstPaused].pass >= 0)
        ++firstPaused;
    ASSERT_LT(firstPaused, shown.size());
    ASSERT_GT(firstPaused, 0u);
    const Shown& before = shown[firstPaused - 1];
    // Paused: no pass is played, the frame stands, and the overlay says where.
    size_t k = firstPaused;
    for (; k < shown.size() && shown[k].pass < 0 && shown[k].crc == before.crc; ++k) {
        EXPECT_TRUE(shown[k].overlay);
        EXPECT_EQ(shown[k].time, "0:00");
    }
    EXPECT_GE(k - firstPaused, 10u);
    // The move while paused shows its moment at once (5 s on) and stays paused.
    ASSERT_LT(k, shown.size());
    EXPECT_LT(shown[k].pass, 0);
    EXPECT_EQ(shown[k].time, "0:05");
    const std::string moved = shown[k].crc;
    EXPECT_EQ(moved, golden()[static_cast<size_t>(before.pass + 301)].crc);
    size_t resumed = k;
    while (resumed < shown.size() && shown[resumed].pass < 0) {
        EXPECT_EQ(shown[resumed].crc, moved);
        ++resumed;
    }
    // Resumed in step: consecutive passes from the moment shown, golden all along.
    ASSERT_LT(resumed + 100, shown.size());
    const long long first = shown[resumed].pass;
    EXPECT_EQ(first, before.pass + 302);
    for (size_t i = resumed; i < resumed + 100; ++i)
        EXPECT_EQ(shown[i].pass, first + static_cast<long long>(i - resumed));
    EXPECT_NE(result.output.find("Orvanth at "), std::string::npos);
}

// Every stretch's clean points, at the first and the middle one, and the
// last of every run of consecutive clean points: the frame rebuilt there is
// the golden one, and so are the next 30.
// Passes between the runs rebuild from the end of the run before them.
TEST(Seek, EveryRunOfCleanPointsRebuildsTheGoldenFrames)
{
    const ChildShowResult result = runChildShow([] {
        sys::setDataDirectory(defaultDataDirectory().c_str());
        headless::useSongClock(true);
        headless::setStatusObserver([](const sys::PlayStatus&) {
            static bool done = false;
            if (done)
                return;
            done = true;
            FILE* log = std::fopen("rebuilt.txt", "w");
            std::vector<uint64_t> checked;
            for (uint64_t k = 0; k < showPasses();) {
                if (!isCleanPass(k)) {
                    ++k;
                    continue;
                }
                uint64_t end = k;
                while (end + 1 < showPasses() && isCleanPass(end + 1))
                    ++end;
                // Each stretch's first and middle clean pass, and the run's last.
                for (uint64_t p = k; p <= end;) {
                    uint64_t last = p;
                    while (last + 1 <= end &&
                           findTimelineEntry(passPosition(last + 1)) == findTimelineEntry(passPosition(p)))
                        ++last;
                    for (const uint64_t q : {p, (p + last) / 2, last == end ? end : p})
                        if (checked.empty() || checked.back() != q)
                            checked.push_back(q);
                    p = last + 1;
                }
                // Past the run, the latest clean point is its last pass.
                if (end + 1 < showPasses() && latestCleanPass(end + 1) != end)
                    std::fprintf(log, "latest %llu\n", static_cast<unsigned long long>(end + 1));
                k = end + 1;
            }
            for (const uint64_t p : checked) {
                if (p + 1 >= showPasses())
                    continue;  // the end marker's pass draws nothing
                rebuildShowAt(p);
                for (uint64_t q = p; q < p + 31 && q + 1 < showPasses(); ++q) {
                    dispatchScene(passPosition(q));
                    std::fprintf(log, "%llu %u %08x\n", static_cast<unsigned long long>(q), passPosition(q),
                                 frameCrc(0));
                }
            }
            std::fprintf(log, "runs %zu\n", checked.size());
            std::fclose(log);
            requestShowEnd();
        });
    });
    ASSERT_EQ(result.status, 0) << result.output << result.errors;
    std::ifstream in(result.directory + "/rebuilt.txt");
    std::string word;
    size_t frames = 0, points = 0;
    while (in >> word) {
        ASSERT_NE(word, "latest");
        if (word == "runs") {
            in >> points;
            break;
        }
        const uint64_t pass = std::stoull(word);
        uint32_t position = 0;
        std::string crc;
        in >> position >> crc;
        ASSERT_LT(pass, golden().size());
        EXPECT_EQ(position, golden()[pass].position) << "pass " << pass + 1;
        EXPECT_EQ(crc, golden()[pass].crc) << "pass " << pass + 1;
        ++frames;
    }
    // Clean points in every chapter: the image plasma, sphere tube, pyramid,
    // blue plasma and ring tube all along, the flame panels, the strip
    // scroller and the end pictures at their first pass.
    EXPECT_GE(points, 25u);
    EXPECT_GE(frames, points * 30);
}

#ifdef ORVANTH_RENDER_TOOL

// ---- The renderer's late start ---------------------------------------------------

std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The chapters' starts and 20 moments chosen at random once (seconds).
const double RandomSeconds[] = {24.98,  26.91,  28.91,  53.75,  57.72,  107.74, 120.35, 122.57, 131.15, 133.24,
                                140.39, 143.85, 146.99, 174.73, 179.62, 183.7,  187.33, 194.82, 195.3,  205.61};

class RendererStart : public ::testing::TestWithParam<int> {};

// Two seconds from the moment, each line the golden list's.
TEST_P(RendererStart, TwoSecondsFromTheMomentAreTheGoldenLines)
{
    const int index = GetParam();
    const std::vector<uint64_t> starts = chapterStarts();
    ASSERT_EQ(starts.size(), 7u);
    // A pass's moment as a time the renderer reads back to that pass.
    const uint64_t pass = index < 7 ? starts[static_cast<size_t>(index)]
                                    : static_cast<uint64_t>(RandomSeconds[index - 7] * LivePassRate);
    auto momentOf = [](uint64_t p) {
        const unsigned long long micros = p * 1000000 / LivePassRate;  // at or just before the pass's moment
        char text[32];
        std::snprintf(text, sizeof text, "%llu.%06llu", micros / 1000000, micros % 1000000);
        return std::string(text);
    };
    const std::string start = momentOf(pass), end = momentOf(pass + 120);
    const std::string out = "start" + std::to_string(index) + ".crc";
    const std::string command = quoted(ORVANTH_RENDER_TOOL) + " --data " + quoted(defaultDataDirectory()) +
                                " --crc --start " + start + " --end " + end + " > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    std::string line;
    uint64_t expected = pass;
    while (std::getline(in, line)) {
        if (line.rfind("end ", 0) == 0 || line.rfind("quit ", 0) == 0)
            break;
        std::istringstream fields(line);
        unsigned long number = 0, position = 0;
        std::string crc;
        fields >> number >> position >> crc;
        ASSERT_EQ(number, expected + 1) << line;
        ASSERT_LT(expected, golden().size());
        EXPECT_EQ(position, golden()[expected].position) << line;
        EXPECT_EQ(crc, golden()[expected].crc) << line;
        ++expected;
    }
    EXPECT_EQ(expected, pass + 120);
}

INSTANTIATE_TEST_SUITE_P(ChaptersAndRandomMoments, RendererStart, ::testing::Range(0, 27));

#endif

}  // namespace
