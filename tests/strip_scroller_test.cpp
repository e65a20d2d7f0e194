// The strip scroller and the end pictures: the strip's placement at each
// stage of its run, what a set-up paints, and the circling checkerboard.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "driver/images.h"
#include "scenes/strip_scroller.h"
#include "support/frame_checksum.h"
#include "support/frame_fixture.h"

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
        stripScrollerSetState(-550, 0);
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
        stripScrollerSetState(c.position, 1);
        stripScrollerFrame(1);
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
    stripScrollerSetState(-550, 0);
    stripScrollerFrame(1);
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
    stripScrollerSetState(2003, 1);
    frame.fill(0x0BAD);
    stripScrollerFrame(2);
    EXPECT_EQ(stripScrollPosition(), 2003);
    EXPECT_EQ(frame.at(0, 60), 0xFFFF);
    EXPECT_EQ(frame.at(100, 300), 0xFFFF);
    EXPECT_EQ(frame.at(370, 250), 0xFFFF);  // the picture's own white, copied opaque
    EXPECT_EQ(frame.at(639, 389), mainPixel(319, 199));
    EXPECT_EQ(frame.at(0, 59), 0x0BAD);
    EXPECT_EQ(frame.at(0, 420), 0x0BAD);
    const std::vector<uint16_t> still = frame.snapshot();
    stripScrollerFrame(2);
    EXPECT_EQ(frame.snapshot(), still);
}

TEST_F(StripScroller, StripMovesThreeColumnsPerFrame)
{
    stripScrollerSetState(100, 0);
    stripScrollerFrame(1);
    stripScrollerFrame(1);
    EXPECT_EQ(stripScrollPosition(), 106);
    EXPECT_EQ(frame.at(0, 240), stripPixel(103, 0));
    EXPECT_EQ(frame.at(479, 339), stripPixel(582, 99));
}

// Recorded from the scroller as first written; a faster one must reproduce
// every pixel of every position.
TEST_F(StripScroller, WholeRunMatchesItsRecordedChecksum)
{
    // Every position from -550 to 2003, with set-ups on the way and after the end.
    stripScrollerSetState(-550, 0);
    uint32_t crc = 0;
    for (int n = 0; n < 870; ++n) {
        stripScrollerFrame(1 + n / 300);
        crc = frameCrc(crc, 190, 389);  // the scroller band and the picture window
    }
    EXPECT_EQ(stripScrollPosition(), 2003);
    crc = frameCrc(crc);
    EXPECT_EQ(crc, 0x120e041bu);
}

class EndPictures : public ::testing::Test {
protected:
    EndPictures()
    {
        uint16_t** slots[3] = {&EndLogo1, &EndLogo2, &EndLogo3};
        for (int n = 0; n < 3; ++n) {
            logos[n].resize(640 * 360);
            for (int i = 0; i < 640 * 360; ++i)
                logos[n][i] = static_cast<uint16_t>((i * 7 + n * 0x2111) % 0xF000);
            *slots[n] = logos[n].data();
        }
        circleTablesInit();
        endPicturesSetState(0, 0);
    }
    ~EndPictures() override
    {
        EndLogo1 = EndLogo2 = EndLogo3 = nullptr;
        endPicturesSetState(0, 0);
    }

    uint16_t logo(int n, int x, int y) const { return logos[n - 1][(y - 60) * 640 + x]; }

    TestFrame frame{0x1234};
    std::vector<uint16_t> logos[3];
};

bool inChecker(int x, int y) { return x >= 355 && x <= 464 && y >= 240 && y <= 329; }

TEST_F(EndPictures, CircleTablesHaveTheirSigns)
{
    struct SignCase {
        bool sine;
        int n;
        int sign;  // -1, 0, +1
    };
    const SignCase cases[] = {
        {true, 0, 0},    {true, 1, 1},     {true, 20, 1},   {true, 21, -1},  {true, 40, -1},
        {true, 500, -1}, {true, 520, 1},   {true, 580, -1}, {true, 679, -1},
        {false, 0, 1},   {false, 10, 1},   {false, 11, -1}, {false, 30, -1}, {false, 31, 1},
        {false, 290, -1}, {false, 470, 1}, {false, 499, -1},
    };
    for (const SignCase& c : cases) {
        const float value = (c.sine ? circleSinTable() : circleCosTable())[c.n];
        const int sign = value > 0 ? 1 : value < 0 ? -1 : 0;
        EXPECT_EQ(sign, c.sign) << (c.sine ? "sin " : "cos ") << c.n << " = " << value;
    }
    EXPECT_EQ(circleSinTable()[10], 60.0f);
    EXPECT_EQ(circleCosTable()[0], 60.0f);
    EXPECT_EQ(circleSinTable()[5], static_cast<float>(60.0 * std::sin(5 * 0.15707963267948966)));
}

// Lengths of the runs of equal pixels along a line of the checker window.
std::vector<std::pair<uint16_t, int>> runs(const TestFrame& frame, int x, int y, int dx, int dy, int length)
{
    std::vector<std::pair<uint16_t, int>> result;
    for (int i = 0; i < length; ++i, x += dx, y += dy) {
        const uint16_t p = frame.at(x, y);
        if (result.empty() || result.back().first != p)
            result.push_back({p, 0});
        ++result.back().second;
    }
    return result;
}

TEST_F(EndPictures, FirstCheckerboardRunsAsItsTablesSay)
{
    endPictureFrame(1);
    const uint16_t O = 0xFCC1, W = 0xFFFF;
    const std::vector<std::pair<uint16_t, int>> topRow = {{O, 2}, {W, 20}, {O, 20}, {W, 20}, {O, 19}, {W, 21}, {O, 8}};
    const std::vector<std::pair<uint16_t, int>> leftColumn = {{O, 2}, {W, 20}, {O, 19}, {W, 21}, {O, 20}, {W, 8}};
    EXPECT_EQ(runs(frame, 355, 240, 1, 0, 110), topRow);
    EXPECT_EQ(runs(frame, 355, 240, 0, 1, 90), leftColumn);
}

TEST_F(EndPictures, PictureOnAChangeCheckerEveryFrame)
{
    endPictureFrame(1);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (!inChecker(x, y)) {
                ASSERT_EQ(frame.at(x, y), y >= 60 && y <= 419 ? logo(1, x, y) : 0x1234) << x << "," << y;
            }

    // The same argument writes only the checker window, which moves on.
    const std::vector<uint16_t> first = frame.snapshot();
    frame.fill(0x0BAD);
    endPictureFrame(1);
    bool moved = false;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (!inChecker(x, y)) {
                ASSERT_EQ(frame.at(x, y), 0x0BAD) << x << "," << y;
            } else {
                const uint16_t p = frame.at(x, y);
                ASSERT_TRUE(p == 0xFFFF || p == 0xFCC1) << x << "," << y;
                moved = moved || p != first[y * 640 + x];
            }
        }
    EXPECT_TRUE(moved);

    endPictureFrame(3);
    EXPECT_EQ(frame.at(0, 60), logo(3, 0, 60));
    EXPECT_EQ(frame.at(639, 419), logo(3, 639, 419));
    EXPECT_EQ(frame.at(0, 59), 0x0BAD);
    EXPECT_EQ(frame.at(0, 420), 0x0BAD);
}

// Recorded from the end pictures as first written.
TEST_F(EndPictures, FramesMatchTheirRecordedChecksum)
{
    // Two turns of the checkerboard; arguments 1 to 3 and one that selects no picture.
    const int pictures[] = {1, 1, 2, 3, 4, 1};
    uint32_t crc = 0;
    for (int n = 0; n < 90; ++n) {
        endPictureFrame(pictures[n / 15]);
        crc = frameCrc(crc);
    }
    EXPECT_EQ(crc, 0x992b4991u);
}

TEST_F(EndPictures, CheckerStepsZeroAndFortyLookAlike)
{
    endPicturesSetState(39, 1);  // next step 40
    checkerWindow();
    const std::vector<uint16_t> atForty = frame.snapshot();
    checkerWindow();  // step 0
    EXPECT_EQ(frame.snapshot(), atForty);
    checkerWindow();  // step 1
    EXPECT_NE(frame.snapshot(), atForty);
}

}  // namespace
