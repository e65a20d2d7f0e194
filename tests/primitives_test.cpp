// The 2D primitives: exact areas, keys, the blend, strides, and nothing
// written outside what was asked for.
#include <gtest/gtest.h>

#include <vector>

#include "render/framebuffer.h"
#include "support/frame_fixture.h"

namespace {

// Counts the pixels that differ from a snapshot and checks that each lies in
// the half-open rectangle [x0, x1) x [y0, y1).
int changedOnlyInside(const std::vector<uint16_t>& before, int x0, int y0, int x1, int y1)
{
    int changed = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (FrameBuffer[y * ScreenWidth + x] != before[y * ScreenWidth + x]) {
                EXPECT_TRUE(x >= x0 && x < x1 && y >= y0 && y < y1) << x << "," << y;
                ++changed;
            }
    return changed;
}

TEST(Primitives, FillRectCoversTheLoadingBarArea)
{
    TestFrame frame(0x1234);
    const auto before = frame.snapshot();
    fillRect(181333, 15, 22, 0xFCC1);
    EXPECT_EQ(changedOnlyInside(before, 213, 283, 228, 305), 15 * 22);
    EXPECT_EQ(frame.at(213, 283), 0xFCC1);
    EXPECT_EQ(frame.at(227, 304), 0xFCC1);
    fillRect(0, 0, 5, 0);
    fillRect(0, 5, 0, 0);
    EXPECT_EQ(frame.at(0, 0), 0x1234);
}

TEST(Primitives, FillBoundsIsHalfOpen)
{
    TestFrame frame(0x1234);
    const auto before = frame.snapshot();
    fillBounds(480, 280, 488, 300, 0x8DFF);
    EXPECT_EQ(changedOnlyInside(before, 480, 280, 488, 300), 8 * 20);
    const auto after = frame.snapshot();
    fillBounds(480, 300, 488, 300, 0);
    fillBounds(490, 280, 488, 300, 0);
    EXPECT_EQ(frame.snapshot(), after);
}

TEST(Primitives, CopyPixelsDropsAnOddLastPixel)
{
    std::vector<uint16_t> src = {1, 2, 3, 4, 5};
    std::vector<uint16_t> dst(6, 0xAAAA);
    copyPixels(dst.data(), src.data(), 5);
    EXPECT_EQ(dst, (std::vector<uint16_t>{1, 2, 3, 4, 0xAAAA, 0xAAAA}));
    copyPixels(dst.data(), src.data() + 2, 1);  // below two: nothing
    EXPECT_EQ(dst[0], 1);
}

TEST(Primitives, KeyedCopySkipsOnlyPureWhite)
{
    TestFrame frame(0x0101);
    // An asymmetric picture: white everywhere but one 0xFFFE pixel and one 0xF800 pixel.
    std::vector<uint16_t> picture(ScreenPixels, 0xFFFF);
    picture[101 * 640 + 13] = 0xFFFE;
    picture[102 * 640 + 14] = 0xF800;
    const auto before = frame.snapshot();
    copyRectKeyed(FrameBuffer, picture.data(), 10, 100, 7, 3);
    EXPECT_EQ(changedOnlyInside(before, 10, 100, 17, 103), 2);
    EXPECT_EQ(frame.at(13, 101), 0xFFFE);
    EXPECT_EQ(frame.at(14, 102), 0xF800);
}

TEST(Primitives, CopyRectWithShiftedBaseMovesWholeRows)
{
    TestFrame frame(0);
    std::vector<uint16_t> picture(ScreenPixels);
    for (int i = 0; i < ScreenPixels; ++i)
        picture[i] = static_cast<uint16_t>(i * 7 + 3);
    // Picture row 240 lands on screen row 180: base 60 rows in front of the frame.
    copyRect(FrameBuffer - 60 * ScreenWidth, picture.data(), 320, 240, 3, 2);
    EXPECT_EQ(frame.at(320, 180), picture[240 * 640 + 320]);
    EXPECT_EQ(frame.at(322, 181), picture[241 * 640 + 322]);
    EXPECT_EQ(frame.at(323, 180), 0);
    EXPECT_EQ(frame.at(320, 182), 0);
}

TEST(Primitives, BlendHalvesEachChannel)
{
    struct Case { uint16_t pixel; int colour; uint16_t expected; };
    const Case cases[] = {
        {0xFFFF, 0x8DFF, 0xBEDE},
        {0x0000, 0x8DFF, 0x42EF},
        {0x0821, 0x0000, 0x0000},
        {0xF800, 0x001F, 0x780F},
    };
    for (const Case& c : cases) {
        TestFrame frame(c.pixel);
        blendRectHalf(FrameBuffer, 5, 7, 3, 2, c.colour);
        EXPECT_EQ(frame.at(5, 7), c.expected) << std::hex << c.pixel;
        EXPECT_EQ(frame.at(7, 8), c.expected);
        EXPECT_EQ(frame.at(8, 7), c.pixel);
        EXPECT_EQ(frame.at(5, 9), c.pixel);
    }
}

TEST(Primitives, StridedCopiesFollowTheirPitches)
{
    // A 5x3 picture of pitch 5 into the frame: width 4 copies two words per row.
    std::vector<uint16_t> picture(15);
    for (int i = 0; i < 15; ++i)
        picture[i] = static_cast<uint16_t>(0x100 + i);
    TestFrame frame(0);
    copyStrided(FrameBuffer + 10 * 640 + 20, picture.data(), 4, 3, 2 * (640 - 4), 2 * (5 - 4));
    EXPECT_EQ(frame.at(20, 10), 0x100);
    EXPECT_EQ(frame.at(23, 10), 0x103);
    EXPECT_EQ(frame.at(24, 10), 0);
    EXPECT_EQ(frame.at(20, 11), 0x105);
    EXPECT_EQ(frame.at(23, 12), 0x10D);

    picture[6] = 0xFFFF;
    TestFrame keyed(0x0042);
    copyStridedKeyed(FrameBuffer + 640 + 1, picture.data(), 5, 3, 2 * (640 - 5), 0);
    EXPECT_EQ(keyed.at(1, 1), 0x100);
    EXPECT_EQ(keyed.at(2, 2), 0x0042);  // the white source pixel
    EXPECT_EQ(keyed.at(5, 3), 0x10E);
    EXPECT_EQ(keyed.at(6, 1), 0x0042);

    const auto before = keyed.snapshot();
    copyStrided(FrameBuffer, picture.data(), 1, 3, 0, 0);
    copyStridedKeyed(FrameBuffer, picture.data(), 0, 3, 0, 0);
    copyStridedKeyed(FrameBuffer, picture.data(), 3, 0, 0, 0);
    EXPECT_EQ(keyed.snapshot(), before);
}

TEST(Primitives, ClearDepthBufferSetsMinusOne)
{
    TestFrame frame;
    clearDepthBuffer();
    for (int i = 0; i < ScreenPixels; ++i)
        ASSERT_EQ(DepthBuffer[i], -1) << i;
}

}  // namespace
