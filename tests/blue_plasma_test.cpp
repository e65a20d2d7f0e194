// The blue plasma scene: its tables, the plasma's colours, the wave bars and
// what is written on a change of argument and what every frame.
#include <gtest/gtest.h>

#include <vector>

#include "scenes/blue_plasma.h"
#include "scenes/image_plasma.h"
#include "support/frame_checksum.h"
#include "support/frame_fixture.h"
#include "support/scene_visits.h"

namespace {

class BluePlasma : public ::testing::Test {
protected:
    void SetUp() override
    {
        imagePlasmaInit();  // owner of HalfSineTable
        bluePlasmaInit();
        bluePlasmaVisits.rewind();
    }
    void TearDown() override
    {
        bluePlasmaVisits.rewind();
        bluePlasmaRelease();
        imagePlasmaRelease();
    }

    TestFrame frame{0x1234};
};

bool inWindow(int x, int y) { return x >= 80 && x <= 399 && y >= 140 && y <= 339; }
bool inBar(int x, int y) { return x >= 480 && x <= 627 && (x - 480) % 10 < 8 && y >= 280 && y <= 339; }

int tableIndex(int x, int y) { return (y + 200) * 640 + (x + 320); }

struct TableCase {
    bool angle;  // PlasmaAngleTable, else PlasmaInvRadiusTable
    int x, y;
    int expected;
};

TEST_F(BluePlasma, TablesHoldTheirWorkedValues)
{
    const uint8_t* angle = plasmaAngleTable();
    const uint8_t* radius = plasmaInvRadiusTable();
    ASSERT_NE(angle, nullptr);
    ASSERT_NE(radius, nullptr);
    const TableCase cases[] = {
        {false, 0, 0, 0},     {false, 1, 0, 208},   {false, 1, 1, 134},   {false, 3, 4, 144},
        {false, 7, 0, 29},    {false, 8, 0, 250},   {false, 100, 0, 20},  {false, 0, -100, 20},
        {false, -320, -200, 5}, {false, 319, 199, 5},
        {true, 0, 0, 128},    {true, 1, 0, 128},    {true, -1, 0, 128},   {true, 0, 1, 0},
        {true, 0, -1, 0},     {true, 5, 5, 192},    {true, -5, -5, 192},  {true, -5, 5, 64},
        {true, 5, -5, 63},    {true, 3, 4, 203},    {true, -320, -200, 174}, {true, 319, 199, 173},
    };
    for (const TableCase& c : cases) {
        const int value = (c.angle ? angle : radius)[tableIndex(c.x, c.y)];
        EXPECT_EQ(value, c.expected) << (c.angle ? "angle" : "inverse radius") << " (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(BluePlasma, FirstAndSecondFramesShowTheWorkedColours)
{
    bluePlasmaVisits.visit(1);
    EXPECT_EQ(frame.at(80, 140), 0xBE7F);
    EXPECT_EQ(frame.at(399, 140), 0x9E3F);
    EXPECT_EQ(frame.at(80, 339), 0xAE5F);
    EXPECT_EQ(frame.at(399, 339), 0xAE7F);
    EXPECT_EQ(frame.at(240, 240), 0xBE7F);
    bluePlasmaVisits.visit(1);
    EXPECT_EQ(frame.at(80, 140), 0xC69F);
    EXPECT_EQ(frame.at(240, 240), 0xA65F);
    EXPECT_EQ(frame.at(399, 339), 0xAE5F);
}

// The split row of bar k read back from the frame: the four white rows are
// y-2 to y+1; above them one colour from row 280, below the other to row 339.
int splitRow(const TestFrame& frame, int k, uint16_t above, uint16_t below)
{
    const int x0 = 480 + 10 * k;
    int y = 280;
    while (y < 340 && frame.at(x0, y) == above)
        ++y;
    const int white = y;
    for (int row = white; row < white + 4; ++row)
        for (int x = x0; x < x0 + 8; ++x)
            if (frame.at(x, row) != 0xFFFF)
                return -1;
    for (int row = 280; row < 340; ++row) {
        const uint16_t want = row < white ? above : row < white + 4 ? 0xFFFF : below;
        for (int x = x0; x < x0 + 8; ++x)
            if (frame.at(x, row) != want)
                return -1;
    }
    return white + 2;
}

TEST_F(BluePlasma, WaveBarsSplitAtTheSineOfTheirAngle)
{
    const int atZero[15] = {310, 313, 316, 320, 322, 325, 327, 328, 329, 330, 329, 328, 327, 325, 322};
    for (int call = 0; call < 2; ++call) {  // a = 0, then a = 10: the same wave one bar on
        waveBars();
        for (int k = 0; k < 15; ++k) {
            const bool blueAbove = k % 2 == 0;
            const int expected = k + call < 15 ? atZero[k + call] : 320;
            EXPECT_EQ(splitRow(frame, k, blueAbove ? 0x8DFF : 0xFCC1, blueAbove ? 0xFCC1 : 0x8DFF), expected)
                << "a = " << call * 10 << ", bar " << k;
        }
    }
    // The gaps between the bars and the rows around them are not the bars' business.
    EXPECT_EQ(frame.at(488, 300), 0x1234);
    EXPECT_EQ(frame.at(489, 300), 0x1234);
    EXPECT_EQ(frame.at(628, 300), 0x1234);
    EXPECT_EQ(frame.at(480, 279), 0x1234);
    EXPECT_EQ(frame.at(480, 340), 0x1234);
}

TEST_F(BluePlasma, BarPhaseRunsTo360ThenRestarts)
{
    // 37 calls cover 0, 10, ..., 360; the 38th is back at 0 and draws as the first.
    waveBars();
    const std::vector<uint16_t> first = frame.snapshot();
    for (int n = 1; n < 37; ++n)
        waveBars();
    EXPECT_EQ(frame.snapshot(), first);  // a = 360 draws the same bars as 0
    waveBars();
    EXPECT_EQ(frame.snapshot(), first);
    waveBars();
    EXPECT_NE(frame.snapshot(), first);
}

TEST_F(BluePlasma, BackgroundOnlyOnAChangeOfArgument)
{
    bluePlasmaVisits.visit(1);
    EXPECT_EQ(frame.at(0, 60), 0xFFFF);
    EXPECT_EQ(frame.at(639, 419), 0xFFFF);
    EXPECT_EQ(frame.at(0, 59), 0x1234);
    EXPECT_EQ(frame.at(639, 420), 0x1234);
    EXPECT_EQ(frame.at(77, 137), 0x0000);
    EXPECT_EQ(frame.at(402, 342), 0x0000);
    EXPECT_EQ(frame.at(79, 339), 0x0000);
    EXPECT_EQ(frame.at(76, 137), 0xFFFF);
    EXPECT_EQ(frame.at(403, 342), 0xFFFF);
    EXPECT_EQ(frame.at(77, 343), 0xFFFF);
    EXPECT_EQ(frame.at(488, 300), 0xFFFF);  // a gap between bars

    // Same argument: only the window and the bars are written.
    frame.fill(0x0BAD);
    bluePlasmaVisits.visit(1);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (!inWindow(x, y) && !inBar(x, y)) {
                ASSERT_EQ(frame.at(x, y), 0x0BAD) << x << "," << y;
            }

    // A new argument paints the background again, and the phases go on.
    bluePlasmaVisits.visit(2);
    EXPECT_EQ(frame.at(0, 60), 0xFFFF);
    EXPECT_EQ(frame.at(77, 137), 0x0000);
    EXPECT_EQ(frame.at(0, 59), 0x0BAD);
    const std::vector<uint16_t> third = frame.snapshot();
    bluePlasmaVisits.rewind();
    for (int n = 0; n < 3; ++n)
        bluePlasmaVisits.visit(1);
    for (int y = 140; y < 340; ++y)
        for (int x = 80; x < 400; ++x) {
            ASSERT_EQ(frame.at(x, y), third[y * 640 + x]) << x << "," << y;
        }
}

// The checksum is that of a plain loop of the look-ups as the plasma is
// defined; a faster plasma must reproduce every pixel of it.
TEST_F(BluePlasma, FramesMatchTheirRecordedChecksum)
{
    // More than one whole turn of the plasma's phases, several of the bars',
    // and changes of argument that repaint the background.
    const int visits[] = {1, 1, 2, 3, 3, 1, 2};
    uint32_t crc = 0;
    for (int n = 0; n < 140; ++n) {
        bluePlasmaVisits.visit(visits[n / 20]);
        crc = frameCrc(crc);
    }
    EXPECT_EQ(crc, 0xbfb5b8e0u);
}

TEST_F(BluePlasma, PlasmaRepeatsAfter128Frames)
{
    bluePlasmaVisits.visit(1);
    const std::vector<uint16_t> first(frame.snapshot());
    for (int n = 0; n < 127; ++n)
        bluePlasmaVisits.visit(1);
    std::vector<uint16_t> now = frame.snapshot();
    bluePlasmaVisits.visit(1);
    std::vector<uint16_t> after = frame.snapshot();
    for (int y = 140; y < 340; ++y)
        for (int x = 80; x < 400; ++x) {
            ASSERT_EQ(after[y * 640 + x], first[y * 640 + x]) << x << "," << y;
        }
    EXPECT_NE(now, first);
}

}  // namespace
