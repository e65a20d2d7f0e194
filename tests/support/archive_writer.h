// archive_writer.h - building AssetArchive files for tests.
//
// An entry is its name, one space, its size in decimal and then its data;
// entries follow each other directly. ShowPictures lists the pictures the
// show reads, at the sizes its scenes need, for tests that run a whole show
// on pictures of their own.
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

struct ShowPictureEntry {
    const char* name;
    int width, height;
};

inline constexpr ShowPictureEntry ShowPictures[] = {
    {"fullwide.jpg", 640, 480}, {"image1.jpg", 640, 360},   {"image2.jpg", 640, 360},
    {"image3.jpg", 640, 360},   {"image4.jpg", 640, 360},   {"image5.jpg", 640, 360},
    {"main.jpg", 320, 200},     {"circles.jpg", 640, 480},  {"orvanth.jpg", 640, 466},
    {"amb_cow.jpg", 640, 420},  {"scroller.jpg", 2000, 100}, {"image.jpg", 640, 420},
    {"endlogo1.jpg", 640, 360}, {"endlogo2.jpg", 640, 360}, {"endlogo3.jpg", 640, 360},
};
