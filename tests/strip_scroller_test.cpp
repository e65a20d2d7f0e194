// The strip scroller: the strip's placement at each stage of its run and
// what a set-up paints.
#include <gtest/gtest.h>

#include <vector>

#include "driver/images.h"
#include "scenes/strip_scroller.h"
#include "support/frame_checksum.h"
#include "support/frame_fixture.h"
#include "support/scene_visits.h"

namespace {

// The strip: 2000x100, never white, every column and row distinct.
uint16_t stripPixel(int column, int row) { return static_cast<uint16_t>((column * 31 + row * 977) % 0xF000); }

// The picture: 320x200. The left half is white (transparent) except for a
// block at columns 10-29, rows 55-64 over the strip and one at columns
// 100-139, rows 0-9 above it; the right half is opaque.
uint16_t mainPixel(int x, int y)
{
    if (x < 160) {
        if ((x >= 10 && x < 30 && y >= 55 && y < 65) || (x >= 100 && x < 140 && y < 10))
            return static_cast<uint16_t>(0x0841 + x + y * 7);
        return 0xFFFF;
    }
    return static_cast<uint16_t>(0xA000 + x * 3 + y * 113);
}

class StripScroller : public ::testing::Test {
protected:
    StripScroller() : strip(2000 * 100), picture(320 * 200)
    {
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 2000; ++c)
                strip[r * 2000 + c] = stripPixel(c, r);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                picture[y * 320 + x] = mainPixel(x, y);
        ScrollerPicture = strip.data();
        MainPicture = picture.data();
    }
    ~StripScroller() override
    {
        ScrollerPicture = nullptr;
        MainPicture = nullptr;
        stripScrollerVisits.rewind();
    }

    TestFrame frame{0x1234};
    std::vector<uint16_t> strip;
    std::vector<uint16_t> picture;
};

bool pictureCovers(int x, int y)
{
    return x >= 320 && y >= 190 && y <= 389 && mainPixel(x - 320, y - 190) != 0xFFFF;
}

struct ScrollCase {
    int position;
    int firstColumn, lastColumn;  // screen columns that show the strip; first > last for none
    bool drawsPicture;            // the keyed picture half is drawn
    int positionAfter;
};

// Without a set-up (same argument), a frame writes the strip's columns and
// the keyed picture half, and nothing else.
TEST_F(StripScroller, StripStandsWhereItsPositionSays)
{
    const ScrollCase cases[] = {
        {-550, 1, 0, true, -547},   {-478, 478, 479, true, -475}, {-1, 1, 479, true, 2},
        {2, 0, 479, true, 5},       {1520, 0, 479, true, 1523},   {1523, 0, 476, true, 1526},
        {2000, 1, 0, true, 2003},   {2003, 1, 0, false, 2003},
    };
    for (const ScrollCase& c : cases) {
        frame.fill(0x0BAD);
        stripScrollerSetForTests(c.position);
        stripScrollerFrame();
        EXPECT_EQ(stripScrollPosition(), c.positionAfter) << c.position;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                uint16_t expected = 0x0BAD;
                if (c.drawsPicture && x >= 320 && x < 480 && pictureCovers(x, y))
                    expected = mainPixel(x - 320, y - 190);
                else if (y >= 240 && y < 340 && x >= c.firstColumn && x <= c.lastColumn)
                    expected = stripPixel(c.position + x, y - 240);
                ASSERT_EQ(frame.at(x, y), expected) << "position " << c.position << " at " << x << "," << y;
            }
    }
}

TEST_F(StripScroller, SetUpPaintsTheBandAndTheWholePicture)
{
    stripScrollerVisits.rewind();
    stripScrollerVisits.visit(1);
    EXPECT_EQ(stripScrollPosition(), -547);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint16_t expected = 0x1234;
            if (x >= 320 && y >= 190 && y <= 389)
                expected = mainPixel(x - 320, y - 190);  // opaque: white too
            else if (y >= 60 && y <= 419)
                expected = 0xFFFF;
            ASSERT_EQ(frame.at(x, y), expected) << x << "," << y;
        }

    // Once the strip has finished, a new argument still paints the
    // background, and then nothing moves.
    stripScrollerSetForTests(2003);
    frame.fill(0x0BAD);
    stripScrollerVisits.visit(2);
    EXPECT_EQ(stripScrollPosition(), 2003);
    EXPECT_EQ(frame.at(0, 60), 0xFFFF);
    EXPECT_EQ(frame.at(100, 300), 0xFFFF);
    EXPECT_EQ(frame.at(370, 250), 0xFFFF);  // the picture's own white, copied opaque
    EXPECT_EQ(frame.at(639, 389), mainPixel(319, 199));
    EXPECT_EQ(frame.at(0, 59), 0x0BAD);
    EXPECT_EQ(frame.at(0, 420), 0x0BAD);
    const std::vector<uint16_t> still = frame.snapshot();
    stripScrollerVisits.visit(2);
    EXPECT_EQ(frame.snapshot(), still);
}

TEST_F(StripScroller, StripMovesThreeColumnsPerFrame)
{
    stripScrollerSetForTests(100);
    stripScrollerVisits.visit(1);
    stripScrollerVisits.visit(1);
    EXPECT_EQ(stripScrollPosition(), 106);
    EXPECT_EQ(frame.at(0, 240), stripPixel(103, 0));
    EXPECT_EQ(frame.at(479, 339), stripPixel(582, 99));
}

// The checksum pins every pixel of every position; a faster scroller must
// reproduce it.
TEST_F(StripScroller, WholeRunMatchesItsRecordedChecksum)
{
    // Every position from -550 to 2003, with set-ups on the way and after the end.
    stripScrollerVisits.rewind();
    uint32_t crc = 0;
    for (int n = 0; n < 870; ++n) {
        stripScrollerVisits.visit(1 + n / 300);
        crc = frameCrc(crc, 190, 389);  // the scroller band and the picture window
    }
    EXPECT_EQ(stripScrollPosition(), 2003);
    crc = frameCrc(crc);
    EXPECT_EQ(crc, 0x120e041bu);
}

}  // namespace
