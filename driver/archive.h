// archive.h - reading named entries out of the AssetArchive "orvanth.dat".
#pragma once
#include <cstdio>

// An open stream on the archive positioned at the first data byte of the
// entry called name (case-insensitive for A-Z), or null when the archive or
// the entry is missing. The caller closes the stream.
FILE* openArchiveEntry(const char* name);
