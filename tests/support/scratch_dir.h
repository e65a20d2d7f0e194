// scratch_dir.h - a fresh, empty current directory for one test.
//
// The show writes its dumps in the current directory, so tests that write
// files run inside a new temporary directory and go back to where they were
// afterwards. A scratch directory can also just be there, not made current.
#pragma once
#include <string>

class ScratchDirectory {
public:
    explicit ScratchDirectory(bool makeCurrent = true);  // creates the directory, and makes it current
    ~ScratchDirectory();  // back to the previous directory; removes this one
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

// Writes bytes to a file (relative names are in the current directory).
bool writeBytes(const std::string& path, const std::string& bytes);
// A whole file's bytes; empty when it cannot be read.
std::string readBytes(const std::string& path);

// The number of file descriptors this process has open.
int openDescriptorCount();
