// dump.cpp - the `d` key's screen dump.
//
// The frame just shown is written as raw 640x480 pixels of four bytes each
// (blue, green, red, 0; every channel widened to 8 bits by shifting), no
// header, to the name given with its extension replaced by "dmp". When the
// folder refuses the file (a show started from a desktop menu often runs in
// a folder the user cannot write), the dump goes to the user's pictures
// folder instead, and the show says where on standard output. A dump that
// cannot be written is reported on standard error and the show goes on.
#include "driver/dump.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "driver/demo.h"
#include "platform/platform.h"
#include "render/framebuffer.h"

namespace {

constexpr size_t DumpPixelBytes = 4;

void reportDumpFailure(const std::string& fileName, int error)
{
    std::fprintf(stderr, "can't write %s: %s\n", fileName.c_str(), std::strerror(error));
}

// The errors of a folder that is there but takes no new file from us.
bool folderRefusesWrites(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// Writes the frame to fileName or, when its folder refuses the file, to the
// same name in the pictures folder.
void writeDumpSomewhere(const std::string& fileName, const uint16_t* frame)
{
    FILE* file = std::fopen(fileName.c_str(), "w+b");
    if (file) {
        if (!writeDump(file, frame))
            reportDumpFailure(fileName, errno);
        return;
    }
    const int refused = errno;
    const std::string folder = folderRefusesWrites(refused) ? sys::picturesFolder() : std::string();
    if (folder.empty()) {
        reportDumpFailure(fileName, refused);
        return;
    }
    const std::string elsewhere =
        (std::filesystem::path(folder) / std::filesystem::path(fileName).filename()).string();
    file = std::fopen(elsewhere.c_str(), "w+b");
    if (!file || !writeDump(file, frame)) {
        const int error = errno;
        reportDumpFailure(fileName, refused);
        reportDumpFailure(elsewhere, error);
        return;
    }
    const std::string note = fileName + ": this folder cannot be written (" + std::strerror(refused) +
                             "), so the dump went to " + elsewhere + "\n";
    driverText(DriverText::Output, note.c_str());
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
        const unsigned p = frame[i];
        out[0] = static_cast<uint8_t>((p & 31) << 3);
        out[1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
        out[2] = static_cast<uint8_t>(((p >> 11) & 31) << 3);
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
    writeDumpSomewhere(std::filesystem::path(name).replace_extension("dmp").string(), FrameBuffer);
}
