// The end pictures: the circle tables' signs, the picture copied on a
// change of argument, and the circling checkerboard.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "driver/images.h"
#include "render/show_math.h"
#include "scenes/end_pictures.h"
#include "support/frame_checksum.h"
#include "support/frame_fixture.h"
#include "support/scene_visits.h"

namespace {

// Every test here starts from a frame filled with 0x1234 and three synthetic pictures, so a pixel
// the scene leaves alone can be told from one it writes.
class EndPictures : public ::testing::Test {
protected:
    EndPictures()
    {
        uint16_t** slots[3] = {&EndLogo1, &EndLogo2, &EndLogo3};
        for (int n = 0; n < 3; ++n) {
            logos[n].resize(640 * 360);
            // The modulus keeps picture pixels below 0xF000, so none can equal the checker colours
            // 0xFFFF and 0xFCC1. The n term shifts each picture, so copying the wrong one shows.
            for (int i = 0; i < 640 * 360; ++i)
                logos[n][i] = static_cast<uint16_t>((i * 7 + n * 0x2111) % 0xF000);
            *slots[n] = logos[n].data();
        }
        circleTablesInit();
        // The tests count on their first visit being a change of argument, whatever ran before.
        endPictureVisits.rewind();
    }
    ~EndPictures() override
    {
        // The pointers lead into the logos vectors, which die with the fixture, so they must not
        // outlive it.
        EndLogo1 = EndLogo2 = EndLogo3 = nullptr;
        endPictureVisits.rewind();
    }

    // n counts from 1 like the scene's argument, and y must lie in 60 to 419: logo(3, 639, 419)
    // reads index 359 * 640 + 639 = 230399, the last pixel.
    uint16_t logo(int n, int x, int y) const { return logos[n - 1][(y - 60) * 640 + x]; }

    TestFrame frame{0x1234};
    std::vector<uint16_t> logos[3];
};

// Both ends are inclusive, giving a window 110 pixels wide and 90 high.
bool inChecker(int x, int y) { return x >= 355 && x <= 464 && y >= 240 && y <= 329; }

TEST_F(EndPictures, CircleTablesHaveTheirSigns)
{
    struct SignCase {
        bool sine;
        int n;
        int sign;  // -1, 0, +1
    };
    // The tables advance by pi/20 per entry, so sine entries 20, 40 and 500 fall on multiples of
    // pi. They hold tiny rounding residues instead of zero, and their signs are pinned here too.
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
    EXPECT_EQ(circleSinTable()[5], static_cast<float>(60.0 * showSin(5 * 0.15707963267948966)));
}

// Lengths of the runs of equal pixels along a line of the checker window.
std::vector<std::pair<uint16_t, int>> runs(const TestFrame& frame, int x, int y, int dx, int dy, int length)
{
    std::vector<std::pair<uint16_t, int>> result;
    for (int i = 0; i < length; ++i, x += dx, y += dy) {
        const uint16_t p = frame.at(x, y);
        // A new run starts at 0 because the increment below counts this pixel as well.
        if (result.empty() || result.back().first != p)
            result.push_back({p, 0});
        ++result.back().second;
    }
    return result;
}

TEST_F(EndPictures, FirstCheckerboardRunsAsItsTablesSay)
{
    endPictureVisits.visit(1);
    const uint16_t O = 0xFCC1, W = 0xFFFF;
    // The lengths add up to the window's 110 pixels; the 19 and 21 among the 20s are expected, not
    // tolerances.
    const std::vector<std::pair<uint16_t, int>> topRow = {{O, 2}, {W, 20}, {O, 20}, {W, 20}, {O, 19}, {W, 21}, {O, 8}};
    const std::vector<std::pair<uint16_t, int>> leftColumn = {{O, 2}, {W, 20}, {O, 19}, {W, 21}, {O, 20}, {W, 8}};
    EXPECT_EQ(runs(frame, 355, 240, 1, 0, 110), topRow);
    EXPECT_EQ(runs(frame, 355, 240, 0, 1, 90), leftColumn);
}

TEST_F(EndPictures, PictureOnAChangeCheckerEveryFrame)
{
    endPictureVisits.visit(1);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (!inChecker(x, y)) {
                ASSERT_EQ(frame.at(x, y), y >= 60 && y <= 419 ? logo(1, x, y) : 0x1234) << x << "," << y;
            }

    // The same argument writes only the checker window, which moves on.
    const std::vector<uint16_t> first = frame.snapshot();
    // A fill that is neither checker colour exposes any window pixel the second visit fails to
    // write.
    frame.fill(0x0BAD);
    endPictureVisits.visit(1);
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

    // A new argument copies again, and rows 59 and 420 just outside the picture must keep the
    // fill.
    endPictureVisits.visit(3);
    EXPECT_EQ(frame.at(0, 60), logo(3, 0, 60));
    EXPECT_EQ(frame.at(639, 419), logo(3, 639, 419));
    EXPECT_EQ(frame.at(0, 59), 0x0BAD);
    EXPECT_EQ(frame.at(0, 420), 0x0BAD);
}

// The checksum pins every pixel of these frames: a change to the checkerboard
// window, its circles or the pictures beneath shows here by itself.
TEST_F(EndPictures, FramesMatchTheirRecordedChecksum)
{
    // Two turns of the checkerboard; arguments 1 to 3 and one that selects no picture.
    const int pictures[] = {1, 1, 2, 3, 4, 1};
    uint32_t crc = 0;
    for (int n = 0; n < 90; ++n) {
        // Each entry lasts 15 frames, so argument 1 runs for frames 0 to 29 before 2 takes over.
        endPictureVisits.visit(pictures[n / 15]);
        // Each frame's checksum seeds the next, so the order of frames counts as well.
        crc = frameCrc(crc);
    }
    EXPECT_EQ(crc, 0x992b4991u);
}

TEST_F(EndPictures, CheckerStepsZeroAndFortyLookAlike)
{
    endPicturesSetForTests(39);  // next step 40
    checkerWindow();
    const std::vector<uint16_t> atForty = frame.snapshot();
    checkerWindow();  // step 0
    EXPECT_EQ(frame.snapshot(), atForty);
    // Without this step, a checkerboard that never moved would pass the comparison above.
    checkerWindow();  // step 1
    EXPECT_NE(frame.snapshot(), atForty);
}

}  // namespace
