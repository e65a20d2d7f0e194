// The 2D primitives: exact areas, keys, the blend, strides, and nothing
// written outside what was asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/framebuffer.h"
#include "support/frame_checksum.h"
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
    copyRectKeyed(FrameBuffer, picture.data(), 10, 100, 7, 3, 0);
    EXPECT_EQ(changedOnlyInside(before, 10, 100, 17, 103), 2);
    EXPECT_EQ(frame.at(13, 101), 0xFFFE);
    EXPECT_EQ(frame.at(14, 102), 0xF800);
}

TEST(Primitives, TheSourceRowShiftMovesWholeRows)
{
    std::vector<uint16_t> picture(ScreenPixels);
    for (int i = 0; i < ScreenPixels; ++i)
        picture[i] = static_cast<uint16_t>(i * 7 + 3);
    picture[241 * 640 + 321] = 0xFFFF;  // one transparent pixel for the keyed copy
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "plain");
        const auto copy = keyed ? copyRectKeyed : copyRect;
        TestFrame frame(0, 1);
        // Picture row 240 lands on screen row 180.
        auto before = frame.snapshot();
        copy(FrameBuffer, picture.data(), 320, 180, 3, 2, 60);
        EXPECT_EQ(changedOnlyInside(before, 320, 180, 323, 182), keyed ? 5 : 6);
        EXPECT_EQ(frame.at(320, 180), picture[240 * 640 + 320]);
        EXPECT_EQ(frame.at(322, 181), picture[241 * 640 + 322]);
        EXPECT_EQ(frame.at(321, 181), keyed ? 0 : 0xFFFF);
        // The picture's last row on screen row 419: the copy reads up to the
        // picture's very end, and writes nothing beside the frame.
        before = frame.snapshot();
        copy(FrameBuffer, picture.data(), 637, 419, 3, 1, 60);
        EXPECT_EQ(changedOnlyInside(before, 637, 419, 640, 420), 3);
        EXPECT_EQ(frame.at(639, 419), picture[479 * 640 + 639]);
        EXPECT_TRUE(frame.guardsHold(0));
    }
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

// The checksums pin what the primitives write: many calls of every
// primitive at every alignment and at the sizes the scenes use, each frame
// state checksummed, so that a faster primitive must write exactly the same.
TEST(Primitives, MixedCallsMatchTheirRecordedChecksum)
{
    TestFrame frame(0x1234);
    // A source with runs of white, single whites and near-whites, never periodic in a row.
    std::vector<uint16_t> picture(ScreenPixels + 64);  // the calls read a few pixels past a frame
    uint32_t seed = 7;
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    for (int i = 0; i < ScreenPixels + 64; ++i) {
        const uint32_t r = next();
        picture[i] = (i / 11 + i / 640) % 5 < 2 ? 0xFFFF : r % 97 == 0 ? 0xFFFE : static_cast<uint16_t>(r);
    }
    const uint16_t* source = picture.data();
    uint32_t crc = 0;
    for (int call = 0; call < 600; ++call) {
        const int x = next() % 640, y = next() % 480;
        // Mostly narrow areas, where the ends of rows matter; some large ones.
        const int w = call % 4 == 0 ? next() % (641 - x) : std::min<int>(next() % 40, 640 - x);
        const int h = call % 4 == 0 ? next() % (481 - y) : std::min<int>(next() % 6, 480 - y);
        const int start = y * 640 + x;
        switch (call % 8) {
        case 0: fillRect(start, w, h, static_cast<int>(next())); break;
        case 1: {
            // Two draws in a set order (the order of a call's arguments is
            // the compiler's choice): the colour, then the right edge's trim.
            const int colour = static_cast<int>(next());
            const int trim = static_cast<int>(next() % 2);
            fillBounds(x, y, x + w - trim, y + h, colour);
            break;
        }
        case 2: copyPixels(FrameBuffer + start, source + next() % 64, std::min(w * (h + 1), ScreenPixels - start)); break;
        case 3: copyRect(FrameBuffer, source, x, y, w, h, 0); break;
        case 4: copyRectKeyed(FrameBuffer, source + next() % 3, x, y, w, h, 0); break;
        case 5: blendRectHalf(FrameBuffer, x, y, w, h, static_cast<int>(next())); break;
        case 6: copyStrided(FrameBuffer + start, source + start, w, h, 2 * (640 - w), 2 * (640 - w)); break;
        case 7: copyStridedKeyed(FrameBuffer + start, source + next() % 5, w, h, 2 * (640 - w), 2 * (640 - w)); break;
        }
        crc = frameCrc(crc);
    }
    // The calls of the scenes, at their sizes.
    copyStrided(FrameBuffer + 70 * 640 + 140, source + 70 * 640 + 140, 340, 340, 600, 600);
    copyStrided(FrameBuffer + 60 * 640 + 145, source + 60 * 640 + 145, 350, 360, 580, 580);
    copyStrided(FrameBuffer + 190 * 640 + 320, source, 320, 200, 640, 0);
    copyStridedKeyed(FrameBuffer + 190 * 640 + 321, source + 3, 160, 200, 960, 320);
    copyRectKeyed(FrameBuffer, source, 378, 351, 239, 55, 60);
    blendRectHalf(FrameBuffer, 525, 341, 115, 67, 0x8DFF);
    fillRect(38400, 640, 360, 0xFFFF);
    fillRect(137 * 640 + 77, 326, 206, 0);
    crc = frameCrc(crc);
    EXPECT_EQ(crc, 0xf23dcc71u);
}

TEST(Primitives, ClearDepthBufferSetsMinusOne)
{
    TestFrame frame;
    clearDepthBuffer();
    for (int i = 0; i < ScreenPixels; ++i)
        ASSERT_EQ(DepthBuffer[i], -1) << i;
    // Another buffer put in place is cleared whole, and so is one whose
    // contents were changed behind the clear's back once it is told so.
    std::vector<int16_t> other(ScreenPixels, 7);
    DepthBuffer = other.data();
    clearDepthBuffer();
    EXPECT_EQ(std::count(other.begin(), other.end(), -1), ScreenPixels);
    std::fill(other.begin(), other.end(), 9);
    forgetDepthBufferContents();
    clearDepthBuffer();
    EXPECT_EQ(std::count(other.begin(), other.end(), -1), ScreenPixels);
    DepthBuffer = frame.depth.data();
}

}  // namespace
