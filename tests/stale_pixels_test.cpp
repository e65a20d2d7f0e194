// Whole shows looked at frame by frame: nothing of an earlier frame stays
// on the screen, whatever the frame rate. The show runs in a child on the
// headless platform on the offline renderer's song clock (pass n stands for
// the moment n / fps; the song is rendered up to the next pass's moment
// after each present), or on the golden list's positions for 60 passes a
// second, and a present hook looks at each frame as it is shown, with the
// DepthBuffer the 3D scenes drew it with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/images.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "render/framebuffer.h"
#include "support/child_show.h"
#include "support/scratch_dir.h"

namespace {

constexpr uint64_t SampleRate = sys::SongSampleRate;
constexpr int BandFirst = 60 * ScreenWidth;  // rows 60-419
constexpr int BandEnd = 420 * ScreenWidth;

// Called at every present after the loading screen with the pass (counted
// from 1, as the renderer's checksum lines count them), its song position
// and the frame; what it writes to the findings stream is the test's to read.
using FrameLook = std::function<void(uint64_t pass, uint32_t position, const uint16_t* frame, FILE* findings)>;

struct LookedShow {
    ChildShowResult run;
    uint64_t passes = 0;
    std::string findings;
};

// The show on the song clock at fps passes a second, or, where positions
// are given, on those positions one pass each (no song is rendered then).
LookedShow runLooking(uint64_t fps, const std::vector<uint32_t>& positions, FrameLook look)
{
    LookedShow show;
    show.run = runChildShow(
        [fps, positions, look] {
            static uint64_t passes = 0;
            static uint32_t position = 0;
            static std::vector<int16_t> audio;
            static FILE* findings = std::fopen("findings.txt", "w");
            const bool songClock = positions.empty();
            if (songClock)
                headless::useSongClock(true);
            else
                playPositions(positions);
            headless::setStatusObserver([songClock](const sys::PlayStatus& status) {
                if (songClock)
                    countChildPass();
                ++passes;
                position = status.order * 64 + status.row;
            });
            headless::setPresentHook([fps, songClock, look](const uint16_t* frame) {
                if (passes == 0)
                    return;
                look(passes, position, frame, findings);
                std::fflush(findings);
                if (!songClock)
                    return;
                // The samples up to the next pass's moment, pass n (from 0) standing for n / fps.
                const uint64_t n = passes - 1;
                const size_t count = static_cast<size_t>((n + 1) * SampleRate / fps - n * SampleRate / fps);
                audio.resize(2 * count);
                headless::renderSongAudio(audio.data(), count);
            });
        },
        true,
        [](const std::string& dir) {
            writeBytes(dir + "/(velkora.xm", readBytes(defaultDataDirectory() + "/(velkora.xm"));
        });
    show.passes = static_cast<uint64_t>(show.run.passes);
    show.findings = readBytes(show.run.directory + "/findings.txt");
    return show;
}

// The song positions of the golden list's passes: the song clock at 60
// passes a second.
std::vector<uint32_t> goldenPositions()
{
    std::vector<uint32_t> positions;
    std::istringstream lines(readBytes(std::string(ORVANTH_SOURCE_DIR) + "/tests/golden/show60.crc"));
    unsigned long long pass;
    uint32_t position;
    std::string crc;
    while (lines >> pass >> position >> crc)
        positions.push_back(position);
    return positions;
}

// The first lines of what the look found, for the failure message.
std::string firstLines(const std::string& text, int lines)
{
    size_t end = 0;
    for (int i = 0; i < lines && end != std::string::npos; ++i)
        end = text.find('\n', end + 1);
    return text.substr(0, end);
}

// Every frame of a 50 and a 144 passes-a-second show keeps rows 0-59 and
// 420-479 black: the screen starts black, the backgrounds stay in the
// band, and the 3D scenes are clipped to it. At such rates the turning ring
// tube reaches past the band's rows, where nothing repaints: whatever it
// drew there would stay to the end pictures.
TEST(StalePixels, RowsOutsideTheBandStayBlackAtFiftyAndAHundredAndFortyFourPassesASecond)
{
    static const std::vector<uint16_t> black(BandFirst, 0);
    for (const uint64_t fps : {50, 144}) {
        SCOPED_TRACE(testing::Message() << fps << " passes a second");
        const LookedShow show = runLooking(fps, {}, [](uint64_t pass, uint32_t position, const uint16_t* frame,
                                                       FILE* findings) {
            const uint16_t* below = frame + BandEnd;
            for (const uint16_t* rows : {frame, below}) {
                if (std::memcmp(rows, black.data(), BandFirst * sizeof(uint16_t)) == 0)
                    continue;
                for (int i = 0; i < BandFirst; ++i)
                    if (rows[i] != 0) {
                        const int index = static_cast<int>(rows - frame) + i;
                        std::fprintf(findings, "pass %llu position %u: (%d, %d) is 0x%04x\n",
                                     static_cast<unsigned long long>(pass), position, index % ScreenWidth,
                                     index / ScreenWidth, rows[i]);
                        break;
                    }
            }
        });
        EXPECT_EQ(show.run.status, 0) << show.run.output << show.run.errors;
        // The whole show: about four minutes of passes, up to the end marker.
        EXPECT_GT(show.passes, 230 * fps);
        EXPECT_TRUE(show.findings.empty()) << firstLines(show.findings, 10);
    }
}

// Where trails would show at 60 passes a second: pixels that a pyramid not
// clipped to the rectangle it restores, or a ring tube restoring only the
// 340x340 square it turns in, leaves different from the picture behind them
// at these passes. The first of each scene is the first pass such a pixel
// appears on, the last the scene's last pass.
struct TrailPixel {
    uint64_t pass;
    int x, y;
};
constexpr TrailPixel Trails[] = {
    // The pyramid, right of its rectangle (columns 140-489).
    {5732, 490, 243},
    {6500, 490, 221}, {6500, 490, 241}, {6500, 491, 264}, {6500, 494, 239},
    {7373, 490, 208}, {7373, 494, 239}, {7373, 494, 240}, {7373, 490, 269},
    // The ring tube, right of and below its square (columns 140-479, rows 70-409).
    {12280, 480, 154},
    {12800, 480, 154}, {12800, 480, 254}, {12800, 481, 297},
    {13364, 480, 154}, {13364, 481, 262}, {13364, 357, 410}, {13364, 376, 411},
};

// At 60 passes a second every pixel of the band that a pass of the pyramid
// or the ring tube did not draw shows the picture behind it (the pyramid's
// rectangle shows the cow picture's rows 60 higher), the trails' pixels
// included.
TEST(StalePixels, AtSixtyPassesASecondThePyramidAndTheRingTubeLeaveNoTrail)
{
    const std::vector<uint32_t> positions = goldenPositions();
    ASSERT_EQ(positions.size(), 14517u);
    const LookedShow show = runLooking(60, positions, [](uint64_t pass, uint32_t position, const uint16_t* frame,
                                                  FILE* findings) {
        const bool pyramid = position >= 768 && position < 1024;
        const bool ringTube = position >= 1600 && position < 1856;
        if (!pyramid && !ringTube)
            return;
        std::fprintf(findings, "%s %llu\n", pyramid ? "pyramid" : "ring", static_cast<unsigned long long>(pass));
        int reported = 0;
        for (int y = 60; y <= 419 && reported < 3; ++y) {
            // The row as it must be wherever nothing was drawn this pass.
            uint16_t behind[ScreenWidth];
            const uint16_t* picture = pyramid ? CowPicture : PlainPicture;
            std::memcpy(behind, picture + y * ScreenWidth, sizeof behind);
            if (pyramid)
                std::memcpy(behind + 140, picture + (y - 60) * ScreenWidth + 140, 350 * sizeof(uint16_t));
            const uint16_t* row = frame + y * ScreenWidth;
            const int16_t* depth = DepthBuffer + y * ScreenWidth;
            const int first = pyramid ? 140 : 0;
            const int last = pyramid ? 489 : ScreenWidth - 1;
            int faults = 0;
            for (int x = 0; x < ScreenWidth; ++x)
                faults += (depth[x] == -1 && row[x] != behind[x]) || (depth[x] != -1 && (x < first || x > last));
            for (int x = 0; faults > 0 && x < ScreenWidth && reported < 3; ++x) {
                if (depth[x] != -1 && (x < first || x > last)) {
                    std::fprintf(findings, "pass %llu: drawn at (%d, %d)\n", static_cast<unsigned long long>(pass), x,
                                 y);
                    ++reported;
                } else if (depth[x] == -1 && row[x] != behind[x]) {
                    std::fprintf(findings, "pass %llu: (%d, %d) is 0x%04x, the picture 0x%04x\n",
                                 static_cast<unsigned long long>(pass), x, y, row[x], behind[x]);
                    ++reported;
                }
            }
        }
        for (const TrailPixel& t : Trails)
            if (t.pass == pass) {
                const int i = t.y * ScreenWidth + t.x;
                std::fprintf(findings, "trail %llu (%d, %d) %s\n", static_cast<unsigned long long>(pass), t.x, t.y,
                             frame[i] == (pyramid ? CowPicture[i] : PlainPicture[i]) ? "shows the picture"
                                                                                      : "differs");
            }
    });
    EXPECT_EQ(show.run.status, 0) << show.run.output << show.run.errors;
    EXPECT_EQ(show.passes, 14517u);  // the golden list's passes

    std::string scenes, trails, faults;
    std::istringstream lines(show.findings);
    for (std::string line; std::getline(lines, line);) {
        std::string& kept = line.rfind("pyramid ", 0) == 0 || line.rfind("ring ", 0) == 0 ? scenes
                            : line.rfind("trail ", 0) == 0                                 ? trails
                                                                                             : faults;
        kept += line + "\n";
    }
    EXPECT_TRUE(faults.empty()) << firstLines(faults, 10);
    EXPECT_NE(scenes.find("pyramid 5531\n"), std::string::npos);
    EXPECT_NE(scenes.find("pyramid 7373\n"), std::string::npos);
    EXPECT_NE(scenes.find("ring 11521\n"), std::string::npos);
    EXPECT_NE(scenes.find("ring 13364\n"), std::string::npos);
    std::string expected;
    for (const TrailPixel& t : Trails)
        expected += "trail " + std::to_string(t.pass) + " (" + std::to_string(t.x) + ", " + std::to_string(t.y) +
                    ") shows the picture\n";
    EXPECT_EQ(trails, expected);
}

}  // namespace
