// archive_fuzz.cpp - libFuzzer target: any bytes as the AssetArchive.
//
// Each input is handed to the headless platform as "orvanth.dat"; the image
// loader then looks up and decodes every picture of the ImageBank from it,
// checks their sizes and releases them, and decodes one entry on its own.
// The lookup is also done by the C library's stream reading (fscanf over
// fmemopen), which must find the same entries at the same places. Whatever
// the bytes, loading must end in pictures or in refusals, never in a read or
// write outside an array, and must leave nothing behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/archive.h"
#include "driver/demo.h"
#include "driver/images.h"
#include "platform/headless.h"
#include "tests/support/stream_archive_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The loading screen draws into the display's pixels.
    if (!openDisplay())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the input's bytes, so that a read past them is seen.
    std::vector<uint8_t> archive(data, data + size);
    const std::string text(data, data + size);
    for (const char* name : {"fullwide.jpg", "image1.jpg", "scroller.jpg", "endlogo3.jpg"}) {
        const ArchiveEntry entry = openArchiveEntry(archive.data(), archive.size(), name);
        const long offset = entry.data ? entry.data - archive.data() : -1;
        if (offset != streamArchiveLookup(text, name)) {
            std::fprintf(stderr, "archive_fuzz: %s found at %ld, the stream reading says %ld\n", name, offset,
                         streamArchiveLookup(text, name));
            std::abort();
        }
    }

    int width = 0;
    int height = 0;
    std::free(loadImage(archive.data(), archive.size(), "image1.jpg", &width, &height));

    headless::setDataFile("orvanth.dat", std::move(archive));
    loadingBarLength = loadingBarStep;
    loadImageBank();
    checkImageBank();
    releaseImageBank();
    return 0;
}
