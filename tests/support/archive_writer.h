// archive_writer.h - building AssetArchive files for tests.
//
// An entry is its name, one space, its size in decimal and then its data;
// entries follow each other directly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline std::string archiveEntry(const std::string& name, const std::string& data)
{
    return name + " " + std::to_string(data.size()) + data;
}

// The bytes of an archive (or any data file) as the show's readers take them.
inline std::vector<uint8_t> archiveBytes(const std::string& archive)
{
    return std::vector<uint8_t>(archive.begin(), archive.end());
}
