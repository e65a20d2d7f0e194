// archive.cpp - finds a named entry in the AssetArchive "orvanth.dat".
//
// The archive is entries back to back, each a text header "name size"
// followed by exactly size data bytes, with no index. A lookup opens the
// file afresh, reads each header with "%14s %10ld" and skips the data until a
// name matches; the stream is then left at the entry's first data byte, so a
// decoder can read the entry as a file of its own.
#include "driver/archive.h"

#include <cstring>

namespace {

const char ArchiveFileName[] = "orvanth.dat";

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case is ignored for A-Z only, so that no locale can change what matches.
bool sameEntryName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (asciiLower(*a) != asciiLower(*b))
            return false;
        if (*a == '\0')
            return true;
    }
}

}  // namespace

FILE* openArchiveEntry(const char* name)
{
    FILE* archive = std::fopen(ArchiveFileName, "rb");
    if (!archive)
        return nullptr;
    // The size keeps its value when a header read fails: after the last
    // entry the read runs into the end of the file, the name stays empty and
    // the skip below stops at once on the end.
    long size = 0;
    char entryName[16];
    while (!std::feof(archive)) {
        std::memset(entryName, 0, sizeof entryName);
        const int fields = std::fscanf(archive, "%14s %10ld", entryName, &size);
        (void)fields;  // a short read is seen through the name and the end of file
        // An empty name is only what a read at the end leaves behind.
        if (entryName[0] != '\0' && sameEntryName(entryName, name))
            return archive;
        // Skipped by a seek rather than read a byte at a time (fifteen
        // lookups over a megabyte and a half were most of start-up). A seek
        // forgets the end of file, so a header read that reached it ends the
        // lookup first; a negative size skips nothing; a seek past the end
        // leaves the next header read at the end, as reading to it would.
        if (std::feof(archive) || (size > 0 && std::fseek(archive, size, SEEK_CUR) != 0))
            break;
    }
    std::fclose(archive);
    return nullptr;
}
