// The screen dump: file name, size, the bytes of each pixel, and a dump
// that cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "driver/dump.h"
#include "support/frame_fixture.h"
#include "support/scratch_dir.h"

namespace {

std::string pixelBytes(const std::string& dump, int x, int y)
{
    return dump.substr(4 * static_cast<size_t>(y * ScreenWidth + x), 4);
}

TEST(Dump, WritesEveryPixelAsBlueGreenRedZero)
{
    ScratchDirectory dir;
    TestFrame frame(0x0000);
    // White and orange in different places of an otherwise black frame, so
    // a wrong order of rows or pixels shows.
    frame.pixels[FrameBufferLeadRows * ScreenWidth - 1] = 0x5555;  // a lead row: not part of the frame
    for (int x = 0; x < 7; ++x)
        FrameBuffer[x] = ColourWhite;
    FrameBuffer[479 * ScreenWidth + 639] = ColourWhite;
    FrameBuffer[2 * ScreenWidth + 1] = ColourOrange;
    FrameBuffer[300 * ScreenWidth + 600] = 0x0821;  // red 1, green 1, blue 1

    testing::internal::CaptureStderr();
    dumpScreen("f57.raw");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists("f57.raw"));
    const std::string dump = readBytes("f57.dmp");
    ASSERT_EQ(dump.size(), 1228800u);

    const std::string white("\xF8\xFC\xF8\x00", 4);
    const std::string black(4, '\0');
    EXPECT_EQ(pixelBytes(dump, 0, 0), white);
    EXPECT_EQ(pixelBytes(dump, 6, 0), white);
    EXPECT_EQ(pixelBytes(dump, 7, 0), black);
    EXPECT_EQ(pixelBytes(dump, 639, 479), white);
    EXPECT_EQ(pixelBytes(dump, 1, 2), std::string("\x08\x98\xF8\x00", 4));
    EXPECT_EQ(pixelBytes(dump, 600, 300), std::string("\x08\x04\x08\x00", 4));
    // Everything else is black.
    int nonZero = 0;
    for (unsigned char byte : dump)
        nonZero += byte != 0;
    EXPECT_EQ(nonZero, 8 * 3 + 3 + 3);
}

TEST(Dump, OverwritesAnOlderDumpOfTheSameName)
{
    ScratchDirectory dir;
    ASSERT_TRUE(writeBytes("f2.dmp", std::string(2000000, 'x')));
    TestFrame frame(0xFFFF);
    dumpScreen("f2.raw");
    const std::string dump = readBytes("f2.dmp");
    ASSERT_EQ(dump.size(), 1228800u);
    EXPECT_EQ(dump.substr(1228796), std::string("\xF8\xFC\xF8\x00", 4));
}

TEST(Dump, NameKeepsItsFolderAndGetsTheDumpExtension)
{
    ScratchDirectory dir;
    std::filesystem::create_directory("shots");
    TestFrame frame(0x0000);
    dumpScreen("shots/f3.raw");
    dumpScreen("f4");
    EXPECT_EQ(std::filesystem::file_size("shots/f3.dmp"), 1228800u);
    EXPECT_EQ(std::filesystem::file_size("f4.dmp"), 1228800u);
}

struct FailureCase {
    const char* what;
    const char* name;
    const char* message;
};

TEST(Dump, AFailedDumpIsReportedAndTheShowGoesOn)
{
    ScratchDirectory dir;
    // A dump name that leads to a full disk.
    std::filesystem::create_symlink("/dev/full", "full.dmp");
    const FailureCase cases[] = {
        {"no such folder", "missing/f9.raw", "can't write missing/f9.dmp: No such file or directory\n"},
        {"no room", "full.raw", "can't write full.dmp: No space left on device\n"},
    };
    TestFrame frame(0x1234);
    const int descriptorsBefore = openDescriptorCount();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        dumpScreen(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    }
}

}  // namespace
