// archive_writer.h - building AssetArchive files for tests.
//
// An entry is its name, one space, its size in decimal and then its data;
// entries follow each other directly. ShowPictures lists the pictures the
// show reads (the driver's own list), at the sizes its scenes need, for
// tests that run a whole show on pictures of their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "driver/images.h"
#include "render/framebuffer.h"

inline std::string archiveEntry(const std::string& name, const std::string& data)
{
    return name + " " + std::to_string(data.size()) + data;
}

// The bytes of an archive (or any data file) as the show's readers take them.
inline std::vector<uint8_t> archiveBytes(const std::string& archive)
{
    return std::vector<uint8_t>(archive.begin(), archive.end());
}

struct ShowPictureEntry {
    const char* name;
    int width, height;
};

// In loading order: the loading screen a whole screen, each slot the rows
// its readers read.
inline const std::vector<ShowPictureEntry> ShowPictures = [] {
    std::vector<ShowPictureEntry> pictures;
    for (const ArchivePicture& p : ArchivePictures)
        pictures.push_back({p.name, p.width, &p == &ArchivePictures[0] ? ScreenHeight : p.rowsNeeded});
    return pictures;
}();
