// dump.cpp - the `d` key's screen dump.
//
// The frame just shown is written as raw 640x480 pixels of four bytes each
// (blue, green, red, 0; every channel widened to 8 bits by shifting), no
// header, to the name given with its extension replaced by "dmp", and as a
// PNG picture of the same pixels beside it (the name with "png"), which
// any viewer opens. When the folder refuses the file (a show started from a
// desktop menu often runs in a folder the user cannot write), both go to
// the user's pictures folder instead. One line on standard output says
// where they went; a file that cannot be written is reported on standard
// error, and the show goes on.
#include "driver/dump.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/png_writer.h"
#include "driver/texts.h"
#include "platform/platform.h"
#include "render/framebuffer.h"

namespace {

constexpr size_t DumpPixelBytes = 4;
// zlib's level for the picture: a dump is written in the middle of the
// show, and the smallest file would take several times as long.
constexpr int DumpPictureLevel = 6;

// The 8-bit channels of an RGB565 pixel, each field shifted up.
inline uint8_t redOf(unsigned p)
{
    return static_cast<uint8_t>(((p >> 11) & 31) << 3);
}
inline uint8_t greenOf(unsigned p)
{
    return static_cast<uint8_t>(((p >> 5) & 63) << 2);
}
inline uint8_t blueOf(unsigned p)
{
    return static_cast<uint8_t>((p & 31) << 3);
}

void reportDumpFailure(const std::string& fileName, int error)
{
    std::fprintf(stderr, "can't write %s: %s\n", fileName.c_str(), std::strerror(error));
}

// The errors of a folder that is there but takes no new file from us.
bool folderRefusesWrites(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// The frame as a PNG picture of the same 8-bit channels as the dump.
bool writePicture(const std::string& fileName, const uint16_t* frame)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(ScreenPixels) * 3);
    for (int i = 0; i < ScreenPixels; ++i) {
        rgb[3 * static_cast<size_t>(i)] = redOf(frame[i]);
        rgb[3 * static_cast<size_t>(i) + 1] = greenOf(frame[i]);
        rgb[3 * static_cast<size_t>(i) + 2] = blueOf(frame[i]);
    }
    const std::vector<uint8_t> png = encodePng(rgb.data(), ScreenWidth, ScreenHeight, 3, DumpPictureLevel);
    if (png.empty()) {
        errno = ENOMEM;
        return false;
    }
    FILE* file = sys::openFile(fileName.c_str(), "wb");
    if (!file)
        return false;
    errno = 0;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!closed && error == 0)
        error = errno;
    if (written && closed)
        return true;
    errno = error != 0 ? error : EIO;
    return false;
}

std::string shownPath(const std::string& fileName)
{
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::u8path(fileName), ignored);
    return absolute.empty() ? fileName : absolute.lexically_normal().string();
}

// Writes the frame to fileName or, when its folder refuses the file, to the
// same name in the pictures folder; the picture goes beside it. The line
// saying where they went is returned, empty when the dump was not written.
std::string writeDumpSomewhere(const std::string& fileName, const uint16_t* frame)
{
    std::string written = fileName;
    std::string note;
    FILE* file = sys::openFile(fileName.c_str(), "w+b");
    if (!file) {
        const int refused = errno;
        const std::string folder = folderRefusesWrites(refused) ? sys::picturesFolder() : std::string();
        if (folder.empty()) {
            reportDumpFailure(fileName, refused);
            return std::string();
        }
        written = (std::filesystem::u8path(folder) / std::filesystem::u8path(fileName).filename()).string();
        file = sys::openFile(written.c_str(), "w+b");
        if (!file) {
            const int error = errno;
            reportDumpFailure(fileName, refused);
            reportDumpFailure(written, error);
            return std::string();
        }
        note = fileName + ": this folder cannot be written (" + std::strerror(refused) + "), so the dump went to ";
    }
    if (!writeDump(file, frame)) {
        reportDumpFailure(written, errno);
        return std::string();
    }
    const std::string picture = std::filesystem::u8path(written).replace_extension("png").string();
    const bool pictureWritten = writePicture(picture, frame);
    if (!pictureWritten)
        reportDumpFailure(picture, errno);
    return (note.empty() ? "The frame on screen went to " : note) + shownPath(written) +
           (pictureWritten ? " and " + shownPath(picture) : std::string()) + "\n";
}

}  // namespace

bool writeDump(FILE* file, const uint16_t* frame)
{
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(ScreenPixels, DumpPixelBytes));
    if (!buffer) {
        std::fclose(file);
        errno = ENOMEM;
        return false;
    }
    uint8_t* out = buffer;
    for (int i = 0; i < ScreenPixels; ++i, out += DumpPixelBytes) {
        out[0] = blueOf(frame[i]);
        out[1] = greenOf(frame[i]);
        out[2] = redOf(frame[i]);
    }
    errno = 0;
    const size_t written = std::fwrite(buffer, DumpPixelBytes, ScreenPixels, file);
    int error = errno;
    std::free(buffer);
    // The data may still sit in the stream's buffer: only the close tells
    // whether it reached the disk.
    const bool closed = std::fclose(file) == 0;
    if (!closed && error == 0)
        error = errno;
    if (written == static_cast<size_t>(ScreenPixels) && closed)
        return true;
    errno = error != 0 ? error : EIO;
    return false;
}

void dumpScreen(const char* name)
{
    // Names are UTF-8 (u8path, sys::openFile), on Windows too.
    const std::string line =
        writeDumpSomewhere(std::filesystem::u8path(name).replace_extension("dmp").string(), FrameBuffer);
    if (!line.empty())
        driverText(DriverText::Output, line.c_str());
}
