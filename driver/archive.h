// archive.h - reading named entries out of the AssetArchive "orvanth.dat",
// held in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr char ArchiveFileName[] = "orvanth.dat";

// Where an entry's data begins: data points at its first byte, available
// counts the bytes from there to the end of the archive (a reader takes
// what it needs; the entry's own size is not passed on). data is null when
// there is no such entry.
struct ArchiveEntry {
    const uint8_t* data;
    size_t available;
};

// The first entry called name (case-insensitive for A-Z) in the archive of
// size bytes. Never reads outside them, whatever they hold.
ArchiveEntry openArchiveEntry(const uint8_t* archive, size_t size, const char* name);

// True when the archive is entries back to back up to its last byte. False
// when it holds no entry or a header is damaged (a name without a size, a
// negative size, a size running past the end); problem then says which and
// where, in one line without the archive's name.
bool checkArchive(const uint8_t* archive, size_t size, std::string& problem);
