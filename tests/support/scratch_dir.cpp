// scratch_dir.cpp - temporary current directories for tests.
#include "support/scratch_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

// Gives tests a temporary directory that lives as long as its object, with helpers for whole files
// and for counting descriptors. The constructor remembers the current directory before changing
// it, and the destructor goes back there before it deletes the new one.
ScratchDirectory::ScratchDirectory(bool makeCurrent)
{
    previous_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanth-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data()))
        std::abort();
    path_ = pattern;
    if (makeCurrent)
        std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed after a short write too; it also reports data
    // that could not be flushed.
    return std::fclose(file) == 0 && written;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int openDescriptorCount()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        // Includes the descriptor the iterator itself holds on the directory, so compare two
        // counts with each other.
        ++count;
    }
    return count;
}
