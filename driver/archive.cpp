// archive.cpp - finds a named entry in the AssetArchive "orvanth.dat".
//
// The archive is entries back to back, each a text header "name size"
// followed by exactly size data bytes, with no index. It is held in memory;
// a lookup scans it from the first byte, reads each header as
// fscanf("%14s %10lld") reads it from a stream and skips the data until a
// name matches. Sizes are 64-bit on every system: ten digits reach past
// 2^32, and a long is 32 bits on Windows. The entry then begins where that read stopped: right after
// the size's last character.
//
// The header read follows the stream's rules exactly, because an archive
// that is not quite well formed (a name longer than 14 characters, a size
// that is no number, data that begins with a digit) must be read in the same
// way: leading white space skipped; the name up to 14 bytes or the next
// white space; white space; an optional sign and digits, at most 10
// characters in all. A failed size leaves the previous one in force, a lone
// sign is consumed, and a read that runs into the end is remembered as the
// end of file is, so that the scan stops there.
#include "driver/archive.h"

#include <cstdlib>
#include <cstring>

namespace {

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

// White space as the C locale's isspace has it.
bool isHeaderSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A read position in the archive that remembers, as a stream does, whether
// a read has met the end.
struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at;
    bool atEnd;

    int get()  // the next byte, or -1 at the end
    {
        if (at < size)
            return bytes[at++];
        atEnd = true;
        return -1;
    }
    void unget() { --at; }  // only after a get that returned a byte

    int skipSpace()  // the first byte that is not white space, or -1
    {
        int c;
        do
            c = get();
        while (c >= 0 && isHeaderSpace(c));
        return c;
    }
};

constexpr int NameWidth = 14;
constexpr int SizeWidth = 10;

// One header read "%14s %10lld" into name (16 bytes, cleared by the caller)
// and size: the number of fields read, -1 when the end came before a name.
int readHeader(Reader& in, char* name, long long& size)
{
    int c = in.skipSpace();
    if (c < 0)
        return -1;
    for (int length = 0;;) {
        name[length++] = static_cast<char>(c);
        if (length == NameWidth)
            break;
        c = in.get();
        if (c < 0)
            break;
        if (isHeaderSpace(c)) {
            in.unget();
            break;
        }
    }

    c = in.skipSpace();
    if (c < 0)
        return 1;
    char number[SizeWidth + 1];
    int length = 0;
    if (c == '+' || c == '-') {
        number[length++] = static_cast<char>(c);
        c = in.get();
    }
    while (c >= '0' && c <= '9' && length < SizeWidth) {
        number[length++] = static_cast<char>(c);
        c = in.get();
    }
    // The byte that ended the number is the next one to read.
    if (c >= 0)
        in.unget();
    const bool digits = length > 0 && !(length == 1 && (number[0] == '+' || number[0] == '-'));
    if (!digits)
        return 1;
    number[length] = '\0';
    size = std::strtoll(number, nullptr, 10);
    return 2;
}

// The bytes from at on, at most count of them.
void skipBytes(Reader& in, long long count)
{
    if (count <= 0)
        return;
    const size_t left = in.size - in.at;
    in.at += static_cast<unsigned long long>(count) < left ? static_cast<size_t>(count) : left;
}

// A name as it may be shown in a message: printable ASCII, others as '?'.
std::string printableName(const char* name)
{
    std::string shown;
    for (const char* c = name; *c; ++c)
        shown += (*c > ' ' && *c < 127) ? *c : '?';
    return shown;
}

}  // namespace

ArchiveEntry openArchiveEntry(const uint8_t* archive, size_t size, const char* name)
{
    Reader in{archive, size, 0, false};
    // The size keeps its value when a header read fails: after the last
    // entry the read runs into the end, the name stays empty and the scan
    // ends.
    long long entrySize = 0;
    char entryName[NameWidth + 2];
    while (!in.atEnd) {
        std::memset(entryName, 0, sizeof entryName);
        readHeader(in, entryName, entrySize);  // a short read is seen through the name and the end
        // An empty name is only what a read at the end leaves behind.
        if (entryName[0] != '\0' && sameEntryName(entryName, name))
            return ArchiveEntry{archive + in.at, size - in.at};
        if (in.atEnd)
            break;
        // A size of 0 or less skips nothing; a skip past the end leaves the
        // next header read at the end.
        skipBytes(in, entrySize);
    }
    return ArchiveEntry{nullptr, 0};
}

bool checkArchive(const uint8_t* archive, size_t size, std::string& problem)
{
    Reader in{archive, size, 0, false};
    int entries = 0;
    for (;;) {
        while (in.at < in.size && isHeaderSpace(in.bytes[in.at]))
            ++in.at;
        const size_t headerAt = in.at;
        char name[NameWidth + 2] = {};
        long long entrySize = 0;
        const int fields = readHeader(in, name, entrySize);
        if (fields < 0) {
            if (entries > 0)
                return true;
            problem = "holds no entries";
            return false;
        }
        const std::string where = " at byte " + std::to_string(headerAt) + ": \"" + printableName(name) + "\"";
        if (fields < 2) {
            problem = "damaged" + where + " has no size";
            return false;
        }
        if (entrySize < 0) {
            problem = "damaged" + where + " has a negative size (" + std::to_string(entrySize) + ")";
            return false;
        }
        const size_t left = in.size - in.at;
        if (static_cast<unsigned long long>(entrySize) > left) {
            problem = "cut short" + where + " claims " + std::to_string(entrySize) + " bytes, " +
                      std::to_string(left) + " follow";
            return false;
        }
        in.at += static_cast<size_t>(entrySize);
        ++entries;
    }
}
