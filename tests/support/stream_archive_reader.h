// stream_archive_reader.h - an archive lookup done by the C library's own
// stream reading, as a reference for the reader over memory.
//
// The bytes are opened as a stream (fmemopen; a temporary file on Windows), each header is read with
// fscanf("%14s %10lld") into a cleared 16-byte name and the data skipped with
// fseek, until a name matches (case-insensitive for A-Z in the C locale).
#pragma once
#include <strings.h>  // strcasecmp, which mingw has too

#ifdef _WIN32
#include <io.h>
#endif

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

// The offset of the entry's first data byte, or -1 when there is no entry.
inline long streamArchiveLookup(const std::string& archive, const char* name)
{
    if (archive.empty())
        return -1;
#ifdef _WIN32
    // No memory streams on Windows: one temporary file holds each archive
    // in turn (a new one for each would take a minute under Wine).
    static FILE* const stream = std::tmpfile();
    if (!stream || _chsize(_fileno(stream), 0) != 0)
        return -2;
    std::rewind(stream);
    if (std::fwrite(archive.data(), 1, archive.size(), stream) != archive.size() || std::fflush(stream) != 0)
        return -2;
    std::rewind(stream);
#else
    FILE* stream = fmemopen(const_cast<char*>(archive.data()), archive.size(), "rb");
    if (!stream)
        return -2;
#endif
    long long size = 0;
    char entryName[16];
    long found = -1;
    while (!std::feof(stream)) {
        std::memset(entryName, 0, sizeof entryName);
        const int fields = std::fscanf(stream, "%14s %10lld", entryName, &size);
        (void)fields;
        if (entryName[0] != '\0' && strcasecmp(entryName, name) == 0) {
            found = std::ftell(stream);
            break;
        }
        // A memory stream refuses a seek past its end; the lookup would
        // run into the end there all the same.
        if (std::feof(stream) || (size > 0 && (size > LONG_MAX || std::fseek(stream, static_cast<long>(size), SEEK_CUR) != 0)))
            break;
    }
#ifndef _WIN32
    std::fclose(stream);
#endif
    return found;
}
