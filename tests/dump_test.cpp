// The screen dump: file name, size, the bytes of each pixel, the PNG picture
// beside it (decoded by FFmpeg to the same pixels), the line saying where
// they went, a dump that cannot be written, and a folder that refuses it
// (the dump goes to the user's pictures folder).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/dump.h"
#include "support/frame_fixture.h"
#include "support/png_reader.h"
#include "support/read_only_folder.h"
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

// An asymmetric frame in which every field takes many values: a wrong
// channel order, row order or widening shows.
void paintPattern()
{
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            FrameBuffer[y * ScreenWidth + x] = static_cast<uint16_t>(x * 37 + y * 101 + x * y * 3);
}

TEST(Dump, ThePictureBesideTheDumpHoldsTheSamePixelsAndOneLineNamesBoth)
{
    ScratchDirectory dir;
    TestFrame frame(0x0000);
    paintPattern();
    testing::internal::CaptureStdout();
    dumpScreen("f57.raw");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "The frame on screen went to " + dir.path() + "/f57.dmp and " + dir.path() + "/f57.png\n");
    const std::string dump = readBytes("f57.dmp");
    ASSERT_EQ(dump.size(), 1228800u);
    const DecodedPicture picture = decodePng(readBytes("f57.png"));
    ASSERT_EQ(picture.width, ScreenWidth);
    ASSERT_EQ(picture.height, ScreenHeight);
    ASSERT_EQ(picture.channels, 3);
    int differ = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const std::string bgr0 = pixelBytes(dump, x, y);
            const uint8_t* rgb = picture.at(x, y);
            differ += rgb[0] != uint8_t(bgr0[2]) || rgb[1] != uint8_t(bgr0[1]) || rgb[2] != uint8_t(bgr0[0]);
        }
    EXPECT_EQ(differ, 0);
    // And the dump is the frame: one pixel worked out by hand.
    const unsigned p = FrameBuffer[7 * ScreenWidth + 5];
    EXPECT_EQ(picture.at(5, 7)[0], (p >> 11) << 3);
    EXPECT_EQ(picture.at(5, 7)[1], ((p >> 5) & 63) << 2);
    EXPECT_EQ(picture.at(5, 7)[2], (p & 31) << 3);
}

struct FailureCase {
    const char* what;
    const char* name;
    const char* message;
    const char* output;  // the line on standard output, "@" for the folder
};

TEST(Dump, AFailedDumpIsReportedAndTheShowGoesOn)
{
    ScratchDirectory dir;
    // A dump name that leads to a full disk, and a picture's name taken.
    std::filesystem::create_symlink("/dev/full", "full.dmp");
    std::filesystem::create_directory("f6.png");
    const FailureCase cases[] = {
        {"no such folder", "missing/f9.raw", "can't write missing/f9.dmp: No such file or directory\n", ""},
        {"no room", "full.raw", "can't write full.dmp: No space left on device\n", ""},
        {"the picture's name is a folder's", "f6.raw", "can't write f6.png: Is a directory\n",
         "The frame on screen went to @/f6.dmp\n"},
    };
    TestFrame frame(0x1234);
    const int descriptorsBefore = openDescriptorCount();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string output = c.output;
        if (const size_t at = output.find('@'); at != std::string::npos)
            output.replace(at, 1, dir.path());
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        dumpScreen(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), output);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    }
}

// The user's folders for one case: what exists under a scratch home, and
// which environment variables are set.
struct PicturesCase {
    const char* what;
    const char* xdgPicturesDir;  // relative to the home folder; null: unset
    const char* userDirsLine;    // the line in ~/.config/user-dirs.dirs; null: no file
    const char* folders[3];      // folders made under the home folder
    const char* expected;        // where the dump lands, relative to the home folder
};

TEST(Dump, AFolderThatRefusesTheDumpSendsItToThePicturesFolder)
{
    const PicturesCase cases[] = {
        {"the environment's pictures folder", "shots", "XDG_PICTURES_DIR=\"$HOME/Bilder\"",
         {"shots", "Bilder", "Pictures"}, "shots"},
        {"the desktop's recorded folder", nullptr, "XDG_PICTURES_DIR=\"$HOME/Mes\\ images\"",
         {"Mes images", "Pictures", nullptr}, "Mes images"},
        {"a recorded folder that is gone", nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", {"Pictures", nullptr, nullptr},
         "Pictures"},
        {"an environment folder that is gone", "gone", nullptr, {"Pictures", nullptr, nullptr}, "Pictures"},
        {"no pictures folder at all", nullptr, nullptr, {nullptr, nullptr, nullptr}, ""},
    };
    for (const PicturesCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory home;
        for (const char* folder : c.folders)
            if (folder)
                std::filesystem::create_directory(home.path() + "/" + folder);
        if (c.userDirsLine) {
            std::filesystem::create_directory(home.path() + "/.config");
            ASSERT_TRUE(writeBytes(home.path() + "/.config/user-dirs.dirs",
                                   std::string("# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") +
                                       c.userDirsLine + "\n"));
        }
        const ReadOnlyRun run = runInReadOnlyFolder([&] {
            setenv("HOME", home.path().c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            if (c.xdgPicturesDir)
                setenv("XDG_PICTURES_DIR", (home.path() + "/" + c.xdgPicturesDir).c_str(), 1);
            else
                unsetenv("XDG_PICTURES_DIR");
            TestFrame frame(0xFFFF);
            dumpScreen("f7.raw");
            return std::filesystem::exists("f7.dmp") ? 1 : 0;
        });
        if (!run.ran)
            GTEST_SKIP() << run.output;
        EXPECT_EQ(run.status, 0) << "the dump was written into the read-only folder";
        EXPECT_EQ(run.errors, "");
        const std::string landed = home.path() + (*c.expected ? "/" : "") + c.expected + "/f7.dmp";
        ASSERT_TRUE(std::filesystem::exists(landed)) << run.output << run.errors;
        EXPECT_EQ(std::filesystem::file_size(landed), 1228800u);
        EXPECT_EQ(readBytes(landed).substr(0, 4), std::string("\xF8\xFC\xF8\x00", 4));
        const std::string picture = landed.substr(0, landed.size() - 3) + "png";
        EXPECT_EQ(decodePng(readBytes(picture)).width, ScreenWidth);
        const std::string why = geteuid() == 0 ? "Read-only file system" : "Permission denied";
        EXPECT_EQ(run.output, "f7.dmp: this folder cannot be written (" + why + "), so the dump went to " + landed +
                                  " and " + picture + "\n");
    }
}

TEST(Dump, WhenThePicturesFolderRefusesItTooBothPlacesAreReported)
{
    ScratchDirectory scratch;
    const ReadOnlyRun run = runInReadOnlyFolder([] {
        // The read-only folder is the home folder as well.
        const std::string here = std::filesystem::current_path().string();
        setenv("HOME", here.c_str(), 1);
        unsetenv("XDG_PICTURES_DIR");
        unsetenv("XDG_CONFIG_HOME");
        TestFrame frame(0);
        dumpScreen("f8.raw");
        return 0;
    });
    if (!run.ran)
        GTEST_SKIP() << run.output;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    const std::string why = geteuid() == 0 ? "Read-only file system" : "Permission denied";
    EXPECT_EQ(run.errors, "can't write f8.dmp: " + why + "\ncan't write " + run.folder + "/f8.dmp: " + why + "\n");
}

}  // namespace
