// The image plasma scene: its tables, its swirl and what each frame writes.
#include <gtest/gtest.h>

#include <vector>

#include "driver/images.h"
#include "scenes/blue_plasma.h"
#include "scenes/image_plasma.h"
#include "support/frame_checksum.h"
#include "support/frame_fixture.h"
#include "support/scene_visits.h"

namespace {

constexpr int PictureWidth = 640;
constexpr int PictureHeight = 480;

// Five 640x480 pictures that differ from each other and from row to row and
// column to column, never white except for a block pattern inside the
// overlay strip (columns 300-554, rows 253-288), where white is transparent.
struct PlasmaPictures {
    std::vector<uint16_t> pixels[5];
    uint16_t* list[5];

    PlasmaPictures()
    {
        for (int n = 0; n < 5; ++n) {
            pixels[n].resize(PictureWidth * PictureHeight);
            for (int y = 0; y < PictureHeight; ++y)
                for (int x = 0; x < PictureWidth; ++x) {
                    uint16_t p = static_cast<uint16_t>((x * 37 + y * 1009 + n * 4099) % 0xF000);
                    if (y >= 253 && y <= 288 && x >= 300 && x <= 554 && ((x / 7 + y / 5) & 1))
                        p = 0xFFFF;
                    pixels[n][y * PictureWidth + x] = p;
                }
            list[n] = pixels[n].data();
        }
        ImageBankPictureList = list;
    }
    ~PlasmaPictures() { ImageBankPictureList = nullptr; }
    uint16_t at(int n, int x, int y) const { return pixels[n][y * PictureWidth + x]; }
};

class ImagePlasma : public ::testing::Test {
protected:
    void SetUp() override
    {
        imagePlasmaInit();
        imagePlasmaVisits.rewind();
    }
    void TearDown() override
    {
        imagePlasmaVisits.rewind();
        imagePlasmaRelease();
    }

    TestFrame frame{0x1234};
    PlasmaPictures pictures;
};

bool inWindow(int x, int y) { return x >= 300 && x <= 619 && y >= 120 && y <= 319; }
bool inStrip(int x, int y) { return x >= 300 && x <= 554 && y >= 253 && y <= 288; }

int windowIndex(int x, int y) { return (y + 100) * 320 + (x + 160); }

struct TableCase {
    const char* table;
    int x, y;  // window point, from the centre
    int expected;
};

TEST_F(ImagePlasma, TablesHoldTheirWorkedValues)
{
    const uint8_t* angle = imagePlasmaAngleTable();
    const uint8_t* radius = imagePlasmaRadiusTable();
    ASSERT_NE(angle, nullptr);
    ASSERT_NE(radius, nullptr);
    ASSERT_NE(HalfSineTable, nullptr);
    const TableCase cases[] = {
        {"angle", 0, 0, 64},       {"angle", 1, 0, 64},       {"angle", 0, 1, 128},
        {"angle", -1, 0, 192},     {"angle", 0, -1, 0},       {"angle", 5, 5, 96},
        {"angle", -5, -5, 224},    {"angle", -5, 5, 160},     {"angle", 5, -5, 31},
        {"angle", -2, -100, 0},    {"angle", -3, -100, 255},  {"angle", -160, -100, 215},
        {"angle", 159, 99, 86},    {"radius", 0, 0, 0},       {"radius", 5, 5, 7},
        {"radius", -160, -100, 188}, {"radius", 159, 99, 187},
        {"sine", 0, 0, 0},   {"sine", 1, 0, 3},     {"sine", 2, 0, 6},   {"sine", 64, 0, 180},
        {"sine", 127, 0, 254}, {"sine", 128, 0, 255}, {"sine", 129, 0, 254},
        {"sine", 192, 0, 180}, {"sine", 255, 0, 3},
    };
    for (const TableCase& c : cases) {
        const std::string table = c.table;
        int value = table == "angle"    ? angle[windowIndex(c.x, c.y)]
                    : table == "radius" ? radius[windowIndex(c.x, c.y)]
                                        : HalfSineTable[c.x];
        EXPECT_EQ(value, c.expected) << c.table << " (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(ImagePlasma, FirstAndSecondFramesShowTheWorkedColours)
{
    imagePlasmaVisits.visit(0);
    EXPECT_EQ(frame.at(300, 120), 0xFE11);
    EXPECT_EQ(frame.at(460, 220), 0xFE11);
    EXPECT_EQ(frame.at(619, 319), 0xFE32);
    imagePlasmaVisits.visit(0);
    EXPECT_EQ(frame.at(300, 120), 0xFDF0);
    EXPECT_EQ(frame.at(460, 220), 0xFE32);
}

TEST_F(ImagePlasma, FirstFrameCopiesTheBandAndKeysTheStrip)
{
    // The swirl alone, from an all-white picture that keys the whole strip out.
    std::vector<uint16_t> white(PictureWidth * PictureHeight, 0xFFFF);
    pictures.list[4] = white.data();
    imagePlasmaVisits.visit(4);
    const std::vector<uint16_t> swirl = frame.snapshot();

    imagePlasmaVisits.rewind();
    frame.fill(0x1234);
    imagePlasmaVisits.visit(2);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint16_t got = frame.at(x, y);
            if (y < 90 || y > 359)
                ASSERT_EQ(got, 0x1234) << x << "," << y;
            else if (!inWindow(x, y))
                ASSERT_EQ(got, pictures.at(2, x, y)) << x << "," << y;
            else if (inStrip(x, y) && pictures.at(2, x, y) != 0xFFFF)
                ASSERT_EQ(got, pictures.at(2, x, y)) << x << "," << y;
            else
                ASSERT_EQ(got, swirl[y * 640 + x]) << x << "," << y;
        }
}

TEST_F(ImagePlasma, RepeatedSelectionWritesOnlyTheWindow)
{
    imagePlasmaVisits.visit(1);
    // Something else scribbles over the frame; the scene must not repair it.
    std::fill(frame.pixels.begin(), frame.pixels.end(), 0x0BAD);
    imagePlasmaVisits.visit(1);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (!inWindow(x, y)) {
                ASSERT_EQ(frame.at(x, y), 0x0BAD) << x << "," << y;
            }
    // A new selection copies its own picture.
    imagePlasmaVisits.visit(3);
    EXPECT_EQ(frame.at(0, 90), pictures.at(3, 0, 90));
    EXPECT_EQ(frame.at(639, 359), pictures.at(3, 639, 359));
    EXPECT_EQ(frame.at(299, 200), pictures.at(3, 299, 200));
    EXPECT_EQ(frame.at(0, 89), 0x0BAD);
    EXPECT_EQ(frame.at(0, 360), 0x0BAD);
}

// The checksum is that of a plain loop of the look-ups as the swirl is
// defined; a faster swirl must reproduce every pixel of it.
TEST_F(ImagePlasma, FramesMatchTheirRecordedChecksum)
{
    // More than one whole turn of both phases, every selection, changes and repeats.
    const int selections[] = {0, 1, 2, 3, 4, 0, 3};
    uint32_t crc = 0;
    for (int n = 0; n < 140; ++n) {
        imagePlasmaVisits.visit(selections[n / 20]);
        crc = frameCrc(crc);
    }
    EXPECT_EQ(crc, 0x44fc60c7u);
}

TEST_F(ImagePlasma, SwirlRepeatsAfter128Frames)
{
    imagePlasmaVisits.visit(0);
    const std::vector<uint16_t> first = frame.snapshot();
    for (int n = 0; n < 127; ++n)
        imagePlasmaVisits.visit(0);
    EXPECT_NE(frame.snapshot(), first);  // frame 128 is not the first
    imagePlasmaVisits.visit(0);
    EXPECT_EQ(frame.snapshot(), first);
}

// The two plasmas share one store of recorded frames: each must notice when
// the other has written over it, in both directions.
TEST_F(ImagePlasma, PlasmasTakeTurnsWithTheFrameStore)
{
    bluePlasmaInit();
    const auto windowOf = [&](int left, int top) {
        std::vector<uint16_t> pixels;
        for (int y = top; y < top + 200; ++y)
            for (int x = left; x < left + 320; ++x)
                pixels.push_back(frame.at(x, y));
        return pixels;
    };
    const auto run = [&](bool image) {
        std::vector<std::vector<uint16_t>> frames;
        if (image)
            imagePlasmaVisits.rewind();
        else
            bluePlasmaVisits.rewind();
        for (int n = 0; n < 6; ++n) {
            if (image)
                imagePlasmaVisits.visit(0);
            else
                bluePlasmaVisits.visit(1);
            frames.push_back(image ? windowOf(300, 120) : windowOf(80, 140));
        }
        return frames;
    };
    const auto swirl = run(true);
    const auto plasma = run(false);
    EXPECT_EQ(run(true), swirl);
    EXPECT_EQ(run(false), plasma);
    EXPECT_NE(swirl[1], swirl[0]);
    bluePlasmaVisits.rewind();
    bluePlasmaRelease();
}

}  // namespace
