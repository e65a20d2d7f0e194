// main.cpp - orvanth-assets: writes the show's default data into a directory.
//
//   orvanth-assets DIR [--pictures]
//   orvanth-assets DIR --icons
//
// writes DIR/orvanth.dat (the fifteen JPEG pictures, each entry its name, a
// space, its size in decimal and its bytes) and DIR/(velkora.xm (the song).
// With --pictures every JPEG is also written on its own, for looking at.
// Every picture is decoded again by the show's own decoder before it is
// archived and checked the way the show will read it: the size its readers need, every transparent pixel
// of a keyed area exactly 0xFFFF, no lettering pixel 0xFFFF and no pale
// fringe (a pixel that is almost, but not quite, white) in a keyed area.
// With --icons it writes only the program's icon, DIR/orvanth-64.png,
// orvanth-128.png and orvanth-256.png, and the Windows icon file
// DIR/orvanth.ico.
// The output depends on nothing but this program: no clock, no installed
// fonts, no unseeded randomness.
#include "driver/archive.h"
#include "driver/demo.h"
#include "driver/picture_decoder.h"
#include "tools/assets/icon.h"
#include "tools/assets/jpeg_writer.h"
#include "tools/assets/pictures.h"
#include "tools/assets/song.h"
#include "tools/assets/xm_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Flat white decodes exactly from quality 95 on; pictures with keyed areas
// use the finest quantisation so the edges of their lettering do not ring
// into the white around it.
constexpr int JpegQuality = 95;
constexpr int KeyedJpegQuality = 100;

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "orvanth-assets: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "orvanth-assets: cannot write %s\n", path.c_str());
    return ok;
}

bool nearlyWhite(uint16_t p)
{
    int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    return p != 0xFFFF && r >= 232 && g >= 232 && b >= 232;
}

bool checkPicture(const Picture& p, const std::vector<uint8_t>& jpeg)
{
    int w = 0, h = 0;
    const std::unique_ptr<uint16_t, decltype(&std::free)> decoded(
        loadImageFromMemory(p.name.c_str(), jpeg.data(), jpeg.size(), &w, &h), &std::free);
    if (!decoded || w != p.canvas.width || h != p.canvas.height) {
        std::fprintf(stderr, "orvanth-assets: %s does not decode to %dx%d\n", p.name.c_str(), p.canvas.width,
                     p.canvas.height);
        return false;
    }
    int lostWhite = 0, whiteLettering = 0, fringe = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint16_t v = decoded.get()[size_t(y) * w + x];
            PixelRole role = p.canvas.role(x, y);
            if (role == RoleTransparent && v != 0xFFFF)
                lostWhite++;
            if (role == RoleLettering && v == 0xFFFF)
                whiteLettering++;
        }
    for (const KeyedArea& a : p.keyed)
        for (int y = a.y0; y < a.y1; y++)
            for (int x = a.x0; x < a.x1; x++)
                if (nearlyWhite(decoded.get()[size_t(y) * w + x]))
                    fringe++;
    if (lostWhite || whiteLettering || fringe) {
        std::fprintf(stderr,
                     "orvanth-assets: %s: %d transparent pixels are not pure white, %d lettering pixels are, "
                     "%d pale fringe pixels\n",
                     p.name.c_str(), lostWhite, whiteLettering, fringe);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool icons = argc == 3 && std::strcmp(argv[2], "--icons") == 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !icons && std::strcmp(argv[2], "--pictures") != 0)) {
        std::fprintf(stderr, "usage: orvanth-assets DIR [--pictures | --icons]\n");
        return 2;
    }
    std::string dir = argv[1];
    if (icons) {
        for (int size : IconSizes)
            if (!writeFile(dir + "/orvanth-" + std::to_string(size) + ".png", iconPng(size)))
                return 1;
        return writeFile(dir + "/orvanth.ico", iconIco()) ? 0 : 1;
    }
    bool separate = argc == 3;

    std::vector<uint8_t> archive;
    bool ok = true;
    for (const Picture& p : makePictures()) {
        std::vector<uint8_t> jpeg = encodeJpeg(p.canvas, p.keyed.empty() ? JpegQuality : KeyedJpegQuality);
        ok = checkPicture(p, jpeg) && ok;
        std::string header = p.name + " " + std::to_string(jpeg.size());
        archive.insert(archive.end(), header.begin(), header.end());
        archive.insert(archive.end(), jpeg.begin(), jpeg.end());
        if (separate)
            ok = writeFile(dir + "/" + p.name, jpeg) && ok;
    }
    if (!ok)
        return 1;
    if (!writeFile(dir + "/" + ArchiveFileName, archive))
        return 1;
    if (!writeFile(dir + "/" + SongFileName, writeXmModule(makeSong())))
        return 1;
    return 0;
}
