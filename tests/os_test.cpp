// os_test.cpp - names in UTF-8 through the operating system's own calls
// (platform/os.h, sys::openFile), on Linux and on Windows (under Wine),
// where a name that is not ASCII passes through the wide calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "driver/dump.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "render/framebuffer.h"

namespace {

namespace fs = std::filesystem;

// A folder "Bilder/ørvanth" (and the rest of the name) under a fresh
// temporary folder, removed afterwards.
class Utf8Folder {
public:
    Utf8Folder()
    {
        std::random_device random;
        // The random number keeps runs that share the temporary folder apart. The root is held
        // separately so that the destructor removes "Bilder" as well as the folder inside it.
        root_ = fs::temp_directory_path() / ("orvanth-os-test-" + std::to_string(random()));
        folder_ = root_ / fs::u8path("Bilder/\xC3\xB8rvanth \xE2\x80\x93 \xE6\xBC\xA2\xE5\xAD\x97");
        fs::create_directories(folder_);
    }
    ~Utf8Folder()
    {
        // With an error code remove_all reports a failure there and doesn't throw; an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string path() const { return folder_.string(); }  // UTF-8 on every system
    const fs::path& fsPath() const { return folder_; }

private:
    fs::path root_;
    fs::path folder_;
};

TEST(Utf8Names, AFileOpenedByItsUtf8NameIsTheOneTheFileSystemListsUnderIt)
{
    const Utf8Folder folder;
    const std::string name = folder.path() + "/\xC3\xA9t\xC3\xA9.txt";  // "été.txt"
    FILE* file = sys::openFile(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("x", file);
    std::fclose(file);

    // The name is checked from the other side: had openFile taken the bytes for another encoding,
    // the file would exist, but be listed under another name.
    std::vector<std::string> listed;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.fsPath()))
        listed.push_back(entry.path().filename().string());
    EXPECT_EQ(listed, std::vector<std::string>{"\xC3\xA9t\xC3\xA9.txt"});
    EXPECT_EQ(fs::file_size(fs::u8path(name)), 1u);

    EXPECT_TRUE(platform::folderIsWritable(folder.path()));
    EXPECT_TRUE(platform::removeFile(name));
    EXPECT_FALSE(fs::exists(fs::u8path(name)));
    // The file is gone by now, and removing it a second time must report failure.
    EXPECT_FALSE(platform::removeFile(name));
}

TEST(Utf8Names, DataFilesAreReadFromADataDirectoryWithAUtf8Name)
{
    const Utf8Folder folder;
    FILE* file = sys::openFile((folder.path() + "/orvanth.dat").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Seven characters and two bytes above 0x7F make the 9 bytes expected below.
    std::fputs("a.jpg 2\xFF\xD8", file);
    std::fclose(file);

    sys::setDataDirectory(folder.path().c_str());
    std::vector<uint8_t> bytes;
    std::string error;
    const bool read = sys::readDataFile("orvanth.dat", bytes, &error);
    std::vector<uint8_t> missing;
    const bool readMissing = sys::readDataFile("(velkora.xm", missing, &error);
    // The data directory is shared by the whole program, so it is reset after both reads and
    // before the checks.
    sys::setDataDirectory(nullptr);
    EXPECT_TRUE(read) << error;
    EXPECT_EQ(bytes.size(), 9u);
    EXPECT_FALSE(readMissing);
}

TEST(Utf8Names, TheCurrentFolderWithAUtf8NameHoldsTheDataAndTakesTheDump)
{
    const Utf8Folder folder;
    // The current folder belongs to the whole process. It is put back before the folder is
    // destroyed, as Windows doesn't remove a folder that is some process's current one.
    const fs::path previous = fs::current_path();
    fs::current_path(folder.fsPath());
    FILE* file = sys::openFile("orvanth.dat", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("a.jpg 0", file);
    std::fclose(file);
    std::vector<uint8_t> bytes;
    std::string error;
    const bool read = sys::readDataFile("orvanth.dat", bytes, &error);

    std::vector<uint16_t> frame(ScreenPixels, 0xF800);
    // dumpScreen is given no picture, just a name; it takes the pixels from FrameBuffer, so the
    // pointer is swapped for the call and put back.
    uint16_t* const shown = FrameBuffer;
    FrameBuffer = frame.data();
    dumpScreen("f7.raw");
    FrameBuffer = shown;
    fs::current_path(previous);

    EXPECT_TRUE(read) << error;
    // Asked for "f7.raw", the dump lands in "f7.dmp": the extension is replaced.
    const fs::path dump = folder.fsPath() / "f7.dmp";
    ASSERT_TRUE(fs::exists(dump));
    // Four bytes a pixel in the file, against two in the frame.
    EXPECT_EQ(fs::file_size(dump), static_cast<uintmax_t>(ScreenPixels) * 4);
}

TEST(Utf8Names, TheProgramKnowsItsOwnFile)
{
    const std::string program = platform::programPath();
    ASSERT_FALSE(program.empty());
    const fs::path path = fs::u8path(program);
    EXPECT_TRUE(path.is_absolute()) << program;
    EXPECT_TRUE(fs::is_regular_file(path)) << program;
    // stem drops the extension, so the check holds with and without ".exe".
    EXPECT_EQ(path.stem().string(), "orvanth_tests") << program;
}

TEST(Utf8Names, EnvironmentValuesAreReadAsTheyAreSet)
{
    std::string value;
    EXPECT_FALSE(platform::environmentValue("ORVANTH_TEST_SURELY_UNSET", value));
    // PATH is set wherever the tests run, and read the same both ways.
    ASSERT_TRUE(platform::environmentValue("PATH", value));
    EXPECT_EQ(value, std::getenv("PATH"));
}

}  // namespace
