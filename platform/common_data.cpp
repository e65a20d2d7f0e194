// common_data.cpp - the data directory, and a data file read whole from it.
#include "platform/common_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

std::string dataDirectory;  // empty: the current directory

std::string dataFilePath(const char* name)
{
    if (dataDirectory.empty() || name[0] == '/')
        return name;
    if (dataDirectory.back() == '/')
        return dataDirectory + name;
    return dataDirectory + "/" + name;
}

}  // namespace

namespace platform {

bool readDataFileFromDirectory(const char* name, std::vector<uint8_t>& bytes, std::string* error)
{
    bytes.clear();
    FILE* file = std::fopen(dataFilePath(name).c_str(), "rb");
    if (!file) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    // One allocation for an ordinary file; anything else grows as it is read.
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const int readErrno = errno;
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        bytes.clear();
        if (error)
            *error = std::strerror(readErrno);
        return false;
    }
    return true;
}

}  // namespace platform

namespace sys {

void setDataDirectory(const char* directory)
{
    dataDirectory = directory ? directory : "";
}

}  // namespace sys
