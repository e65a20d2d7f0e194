// archive_writer.h - building AssetArchive files for tests.
//
// An entry is its name, one space, its size in decimal and then its data;
// entries follow each other directly.
#pragma once
#include <string>

inline std::string archiveEntry(const std::string& name, const std::string& data)
{
    return name + " " + std::to_string(data.size()) + data;
}
