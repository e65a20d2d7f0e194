// archive_fuzz.cpp - libFuzzer target: any bytes as the AssetArchive.
//
// Each input becomes "orvanth.dat" in a scratch directory of its own; the
// image loader then looks up and decodes every picture of the ImageBank
// from it, checks their sizes and releases them, and decodes one entry on
// its own. Whatever the bytes, loading must end in pictures or in refusals,
// never in a read or write outside an array, and must leave nothing behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/demo.h"
#include "driver/images.h"
#include "platform/headless.h"

namespace {

std::string scratch;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/orvanth-fuzz-archive-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0)
        std::abort();
    scratch = pattern;
    std::atexit([] {
        std::remove((scratch + "/orvanth.dat").c_str());
        rmdir(scratch.c_str());
    });
    // The loading screen draws into the display's pixels.
    if (!openDisplay())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* archive = std::fopen("orvanth.dat", "wb");
    if (!archive || std::fwrite(data, 1, size, archive) != size || std::fclose(archive) != 0)
        std::abort();

    int width = 0;
    int height = 0;
    std::free(loadImage("image1.jpg", &width, &height));

    loadingBarLength = loadingBarStep;
    loadImageBank();
    checkImageBank();
    releaseImageBank();
    return 0;
}
