// The program's icon as the build wrote it: each PNG decoded by FFmpeg's
// own decoder with its checksum checks on (support/png_reader.h), at its
// size, with transparent rounded corners, an opaque middle, and each
// smaller icon the larger one shrunk (so no size is cut from another place
// or drawn upside down).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/scratch_dir.h"

namespace {

// Four channels: what an icon is.
DecodedPicture decodeIcon(const std::string& bytes)
{
    DecodedPicture icon = decodePng(bytes);
    return icon.channels == 4 ? icon : DecodedPicture{};
}

std::string iconFile(int size)
{
    return std::string(ORVANTH_BINARY_DIR) + "/icons/orvanth-" + std::to_string(size) + ".png";
}

TEST(Icon, EverySizeIsAPngWithRoundedTransparentCorners)
{
    for (int size : {64, 128, 256}) {
        SCOPED_TRACE(size);
        const DecodedPicture icon = decodeIcon(readBytes(iconFile(size)));
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        const int last = size - 1;
        for (const auto& corner : {std::pair{0, 0}, std::pair{last, 0}, std::pair{0, last}, std::pair{last, last}})
            EXPECT_EQ(icon.at(corner.first, corner.second)[3], 0);
        // Straight edges and the middle are opaque; the corners' arcs are smooth.
        EXPECT_EQ(icon.at(size / 2, 0)[3], 255);
        EXPECT_EQ(icon.at(0, size / 2)[3], 255);
        EXPECT_EQ(icon.at(size / 2, size / 2)[3], 255);
        int partial = 0;
        for (int y = 0; y < size / 4; ++y)
            for (int x = 0; x < size / 4; ++x)
                partial += icon.at(x, y)[3] > 0 && icon.at(x, y)[3] < 255;
        EXPECT_GE(partial, size / 8);
    }
}

TEST(Icon, SmallerSizesAreTheLargestShrunk)
{
    const DecodedPicture large = decodeIcon(readBytes(iconFile(256)));
    ASSERT_EQ(large.width, 256);
    // The middle is the picture itself, not a flat fill.
    int distinct = 0;
    for (int y = 1; y < 256; ++y)
        distinct += large.at(128, y)[0] != large.at(128, y - 1)[0];
    EXPECT_GT(distinct, 20);
    for (int size : {64, 128}) {
        SCOPED_TRACE(size);
        const DecodedPicture small = decodeIcon(readBytes(iconFile(size)));
        ASSERT_EQ(small.width, size);
        const int step = 256 / size;
        int worst = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (small.at(x, y)[3] != 255)
                    continue;
                for (int channel = 0; channel < 3; ++channel) {
                    int sum = 0;
                    for (int v = 0; v < step; ++v)
                        for (int u = 0; u < step; ++u)
                            sum += large.at(x * step + u, y * step + v)[channel];
                    worst = std::max(worst, std::abs(small.at(x, y)[channel] * step * step - sum) / (step * step));
                }
            }
        EXPECT_LE(worst, 1);
    }
}

uint32_t little32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// The Windows icon file: its directory names 16 to 256 pixels, and each
// image is a PNG of the size its entry says, the same picture as the rest.
TEST(Icon, TheWindowsIconFileHoldsEverySizeAsAPng)
{
    const std::string ico = readBytes(std::string(ORVANTH_BINARY_DIR) + "/icons/orvanth.ico");
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(ico.substr(0, 6), std::string("\0\0\1\0\5\0", 6));
    const DecodedPicture large = decodeIcon(readBytes(iconFile(256)));
    size_t end = 6 + 16 * 5;
    int i = 0;
    for (int size : {16, 32, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const size_t entry = 6 + 16 * static_cast<size_t>(i++);
        ASSERT_LE(entry + 16, ico.size());
        EXPECT_EQ(static_cast<uint8_t>(ico[entry]), size % 256);
        EXPECT_EQ(static_cast<uint8_t>(ico[entry + 1]), size % 256);
        EXPECT_EQ(static_cast<uint8_t>(ico[entry + 6]), 32);  // bits a pixel
        const uint32_t length = little32(ico, entry + 8);
        const uint32_t offset = little32(ico, entry + 12);
        EXPECT_EQ(offset, end);  // back to back, in order
        ASSERT_LE(static_cast<size_t>(offset) + length, ico.size());
        end = offset + length;
        const DecodedPicture image = decodeIcon(ico.substr(offset, length));
        ASSERT_EQ(image.width, size);
        ASSERT_EQ(image.height, size);
        // The middle pixel is the large icon's middle square, averaged.
        const int step = 256 / size;
        for (int channel = 0; channel < 3; ++channel) {
            int sum = 0;
            for (int v = 0; v < step; ++v)
                for (int u = 0; u < step; ++u)
                    sum += large.at(size / 2 * step + u, size / 2 * step + v)[channel];
            EXPECT_NEAR(image.at(size / 2, size / 2)[channel], sum / (step * step), 1);
        }
    }
    EXPECT_EQ(end, ico.size());
}

}  // namespace
