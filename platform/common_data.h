// common_data.h - the data directory and reading a data file from it, shared
// by the real and the headless platform.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// sys::readDataFile from the data directory's file system.
bool readDataFileFromDirectory(const char* name, std::vector<uint8_t>& bytes, std::string* error,
                               std::string* found);

}  // namespace platform
