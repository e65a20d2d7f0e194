// Where a data file is read from: the current folder first, then the folder
// named by ORVANTH_DATA, then data/ beside the program, then the installed
// data beside the program's own folder (for this test program
// build/tests/data and build/share/orvanth, which never exist); each file on
// its own, and where it was found said. A file that is there but unreadable
// is not passed over, and a file found nowhere names every place looked in.
// A data directory that is set is the only place. (The real program reading
// a build tree's data/ is in show_binary_test.cpp.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "support/scratch_dir.h"

namespace {

const char* const Name = "orvanth.dat";

std::filesystem::path thisProgramsFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::string installedDataOfThisProgram()
{
    return (thisProgramsFolder() / "../share/orvanth").lexically_normal().string();
}

std::string dataBesideThisProgram()
{
    return (thisProgramsFolder() / "data").string();
}

struct Read {
    bool ok;
    std::string bytes;
    std::string error;
    std::string found;
};

Read readName(const char* name)
{
    std::vector<uint8_t> bytes;
    std::string error;
    std::string found;
    const bool ok = sys::readDataFile(name, bytes, &error, &found);
    return {ok, std::string(bytes.begin(), bytes.end()), error, found};
}

class DataPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless::clearDataFiles();
        sys::setDataDirectory(nullptr);
        unsetenv("ORVANTH_DATA");
    }
    void TearDown() override
    {
        sys::setDataDirectory(nullptr);
        unsetenv("ORVANTH_DATA");
    }
};

TEST_F(DataPlaces, EachFileComesFromTheFirstPlaceThatHasIt)
{
    struct Case {
        const char* what;
        const char* here;       // the file's bytes in the current folder; null: none, "/": a folder
        const char* named;      // in ORVANTH_DATA's folder; null: none
        bool setNamed;          // ORVANTH_DATA set at all
        bool ok;
        // Bytes and where they were found, or the error ("@": the current
        // folder, "%": ORVANTH_DATA's, "&": data/ beside the program, "#": installed).
        const char* result;
        const char* found;
    };
    const Case cases[] = {
        {"only here", "here", nullptr, false, true, "here", "@ (the current folder)"},
        {"here and in ORVANTH_DATA", "here", "named", true, true, "here", "@ (the current folder)"},
        {"only in ORVANTH_DATA", nullptr, "named", true, true, "named", "% (ORVANTH_DATA)"},
        {"an empty file here is a file", "", "named", true, true, "", "@ (the current folder)"},
        {"a folder in its place here is not passed over", "/", "named", true, false, "Is a directory", ""},
        {"nowhere", nullptr, nullptr, true, false,
         "not found in @ (the current folder), % (ORVANTH_DATA), & (beside the program) or # (the installed data)", ""},
        {"nowhere, ORVANTH_DATA unset", nullptr, nullptr, false, false,
         "not found in @ (the current folder), & (beside the program) or # (the installed data)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory here;
        ScratchDirectory named(false);
        if (c.here && std::string(c.here) == "/") {
            std::filesystem::create_directory(Name);
        } else if (c.here) {
            ASSERT_TRUE(writeBytes(Name, c.here));
        }
        if (c.named) {
            ASSERT_TRUE(writeBytes(named.path() + "/" + Name, c.named));
        }
        if (c.setNamed)
            setenv("ORVANTH_DATA", named.path().c_str(), 1);
        else
            unsetenv("ORVANTH_DATA");
        auto withFolders = [&](std::string text) {
            for (const auto& [mark, folder] :
                 {std::pair{'@', here.path()}, std::pair{'%', named.path()}, std::pair{'&', dataBesideThisProgram()},
                  std::pair{'#', installedDataOfThisProgram()}})
                for (size_t at; (at = text.find(mark)) != std::string::npos;)
                    text.replace(at, 1, folder);
            return text;
        };
        const Read r = readName(Name);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(c.ok ? r.bytes : r.error, withFolders(c.result));
        EXPECT_EQ(r.found, withFolders(c.found));
    }
}

TEST_F(DataPlaces, AFolderNamedTwiceIsLookedInOnce)
{
    ScratchDirectory here;
    setenv("ORVANTH_DATA", (here.path() + "/.").c_str(), 1);
    EXPECT_EQ(readName(Name).error, "not found in " + here.path() + " (the current folder), " +
                                        dataBesideThisProgram() + " (beside the program) or " +
                                        installedDataOfThisProgram() + " (the installed data)");
}

TEST_F(DataPlaces, ADataDirectoryThatIsSetIsTheOnlyPlace)
{
    ScratchDirectory here;
    ScratchDirectory named(false);
    ScratchDirectory directory(false);
    ASSERT_TRUE(writeBytes(Name, "here"));
    ASSERT_TRUE(writeBytes(named.path() + "/" + Name, "named"));
    setenv("ORVANTH_DATA", named.path().c_str(), 1);
    sys::setDataDirectory(directory.path().c_str());
    const Read missing = readName(Name);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "No such file or directory");
    ASSERT_TRUE(writeBytes(directory.path() + "/" + Name, "directory"));
    const Read found = readName(Name);
    EXPECT_EQ(found.bytes, "directory");
    EXPECT_EQ(found.found, directory.path() + " (the data directory)");
}

TEST_F(DataPlaces, AnUnreadableFileElsewhereIsNamedWithItsError)
{
    ScratchDirectory here;
    ScratchDirectory named(false);
    const std::string file = named.path() + "/" + Name;
    std::filesystem::create_directory(file);  // there, but no file to read
    setenv("ORVANTH_DATA", named.path().c_str(), 1);
    EXPECT_EQ(readName(Name).error, file + ": Is a directory");
}

}  // namespace
