// archive.cpp - AssetArchive reader (not written yet).
#include "driver/archive.h"

FILE* openArchiveEntry(const char*) { return nullptr; }
