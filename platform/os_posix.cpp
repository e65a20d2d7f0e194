// os_posix.cpp - os.h and sys::openFile on Linux and other POSIX systems,
// where file names and the environment are bytes and the desktop's texts
// are UTF-8 already.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/os.h"
#include "platform/platform.h"

namespace platform {

std::string programPath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error || !program.is_absolute() ? std::string() : program.string();
}

bool environmentValue(const char* name, std::string& value)
{
    const char* text = std::getenv(name);
    if (!text)
        return false;
    value = text;
    return true;
}

bool standardInputIsTerminal()
{
    return isatty(0) != 0;
}

void binaryStandardOutput() {}

std::vector<std::string> programArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

bool removeFile(const std::string& path)
{
    return std::remove(path.c_str()) == 0;
}

bool folderIsWritable(const std::string& path)
{
    return access(path.c_str(), W_OK) == 0;
}

}  // namespace platform

namespace sys {

FILE* openFile(const char* path, const char* mode)
{
    return std::fopen(path, mode);
}

}  // namespace sys
