// common_data.cpp - the data directory, and a data file read whole from it.
//
// Unless a data directory is set, a file is looked for in these places, in
// order, and read from the first that has it: the current folder; the
// folder named by ORVANTH_DATA, when it is set; the data/ folder beside the
// program (a build tree's, where the build writes the default data, so that
// build/orvanth plays from any folder); the installed data, the
// share/orvanth folder beside the program's own bin folder. The program's
// folder is found through /proc/self/exe (GetModuleFileNameW on Windows,
// where the installed data is the data/ folder beside the program), so
// that an installed tree works wherever it was unpacked; when the program
// cannot see itself there is no data/ beside it to look in, and the
// installed data is the folder named at build time. A place without the file is passed over; a file that is there
// but cannot be read ends the search with its error. When no place has the
// file, the error names every place that was looked in. A data directory
// that is set is the only place.
#include "platform/common_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os.h"
#include "platform/platform.h"

#ifndef ORVANTH_DATA_FROM_BINDIR
#define ORVANTH_DATA_FROM_BINDIR "../share/orvanth"
#endif
#ifndef ORVANTH_INSTALLED_DATA_DIR
#define ORVANTH_INSTALLED_DATA_DIR "/usr/local/share/orvanth"
#endif

namespace {

std::string dataDirectory;  // empty: the places above

struct DataPlace {
    std::string folder;  // empty: the current folder, by relative names
    std::string shown;   // the folder as messages name it
    const char* what;    // what the place is, for messages
};

std::string currentFolder()
{
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string(".") : here.string();
}

// The folder that holds the program; empty when it cannot be seen.
std::filesystem::path programFolder()
{
    const std::filesystem::path program = std::filesystem::u8path(platform::programPath());
    if (program.empty())
        return std::filesystem::path();
    return program.parent_path();
}

std::string installedDataFolder(const std::filesystem::path& program)
{
    if (program.empty())
        return ORVANTH_INSTALLED_DATA_DIR;
    return (program / ORVANTH_DATA_FROM_BINDIR).lexically_normal().string();
}

std::string dataBesideProgram(const std::filesystem::path& program)
{
    return program.empty() ? std::string() : (program / "data").string();
}

bool samePlace(const std::string& a, const std::string& b)
{
    std::error_code error;
    return a == b || std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b), error);
}

std::vector<DataPlace> dataPlaces()
{
    if (!dataDirectory.empty())
        return {{dataDirectory, dataDirectory, "the data directory"}};
    const std::string here = currentFolder();
    std::vector<DataPlace> places = {{std::string(), here, "the current folder"}};
    std::string named;
    platform::environmentValue("ORVANTH_DATA", named);
    const std::filesystem::path program = programFolder();
    const std::string beside = dataBesideProgram(program);
    const std::string installed = installedDataFolder(program);
    const DataPlace further[] = {
        {named, named, "ORVANTH_DATA"},
        {beside, beside, "beside the program"},
        {installed, installed, "the installed data"},
    };
    for (const DataPlace& place : further) {
        if (place.folder.empty())
            continue;
        bool seen = false;
        for (const DataPlace& earlier : places)
            seen = seen || samePlace(earlier.folder.empty() ? here : earlier.folder, place.folder);
        if (!seen)
            places.push_back(place);
    }
    return places;
}

std::string pathIn(const DataPlace& place, const char* name)
{
    if (place.folder.empty() || name[0] == '/')
        return name;
    if (place.folder.back() == '/')
        return place.folder + name;
    return place.folder + "/" + name;
}

// "not found in A (the current folder), B (ORVANTH_DATA), C (beside the
// program) or D (the installed data)"
std::string notFoundIn(const std::vector<DataPlace>& places)
{
    std::string text = "not found in ";
    for (size_t i = 0; i < places.size(); ++i) {
        if (i > 0)
            text += i + 1 == places.size() ? " or " : ", ";
        text += places[i].shown + " (" + places[i].what + ")";
    }
    return text;
}

bool readWholeFile(FILE* file, std::vector<uint8_t>& bytes, int& readErrno)
{
    // One allocation for an ordinary file; anything else grows as it is read.
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    readErrno = errno;
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError)
        bytes.clear();
    return !readError;
}

}  // namespace

namespace platform {

bool readDataFileFromDirectory(const char* name, std::vector<uint8_t>& bytes, std::string* error,
                               std::string* found)
{
    bytes.clear();
    if (found)
        found->clear();
    const std::vector<DataPlace> places =
        name[0] == '/' ? std::vector<DataPlace>{{std::string(), std::string(), "the path"}} : dataPlaces();
    for (const DataPlace& place : places) {
        const std::string path = pathIn(place, name);
        FILE* file = sys::openFile(path.c_str(), "rb");
        const int openErrno = errno;
        if (!file && (openErrno == ENOENT || openErrno == ENOTDIR))
            continue;
        // A file that is there but cannot be read is named when it is not
        // the only place or the current folder's.
        const std::string where = places.size() > 1 && !place.folder.empty() ? path + ": " : std::string();
        int readErrno = 0;
        if (file && readWholeFile(file, bytes, readErrno)) {
            if (found && !place.shown.empty())
                *found = place.shown + " (" + place.what + ")";
            return true;
        }
        if (error)
            *error = where + std::strerror(file ? readErrno : openErrno);
        return false;
    }
    if (error)
        *error = places.size() == 1 ? std::strerror(ENOENT) : notFoundIn(places);
    return false;
}

}  // namespace platform

namespace sys {

void setDataDirectory(const char* directory)
{
    dataDirectory = directory ? directory : "";
}

}  // namespace sys
