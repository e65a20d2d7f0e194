// The AssetArchive reader over memory: where each lookup finds the data,
// what it cannot find, that it reads every header exactly as the C
// library's fscanf("%14s %10ld") does on a stream, and the check that tells
// a damaged archive from a sound one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/archive.h"
#include "support/archive_writer.h"
#include "support/stream_archive_reader.h"

namespace {

// The archive in a buffer of exactly its size, so that a sanitizer build
// sees a read past its end.
struct HeldArchive {
    explicit HeldArchive(const std::string& bytes) : bytes(bytes.begin(), bytes.end()) {}
    ArchiveEntry lookup(const char* name) const { return openArchiveEntry(bytes.data(), bytes.size(), name); }
    long offsetOf(const ArchiveEntry& entry) const { return entry.data ? entry.data - bytes.data() : -1; }
    std::vector<uint8_t> bytes;
};

struct LookupCase {
    const char* what;
    std::string archive;
    const char* wanted;
    long offset;           // of the first data byte, or -1 for no entry
    std::string dataHead;  // the bytes the entry begins with
};

// Three entries; the second follows the first's data without white space,
// the third after a line feed and a tab.
const std::string ThreeEntries = archiveEntry("first.jpg", "\xFF\xD8one") +
                                 archiveEntry("Second.jpg", "\xFFtwo!") + "\n\t" +
                                 archiveEntry("third.dat", "\xFF" "3");

// A name of more than 14 characters is read as its first 14; its size is
// not read, the skip uses the size of the entry before, which here runs past
// everything that follows.
const std::string LongName = archiveEntry("a.jpg", "\xFF" + std::string(39, 'a')) +
                             archiveEntry("averylongentryname.jpg", "\xFF" "1234") +
                             archiveEntry("c.jpg", "\xFF" "c");

// Data holding CR LF and a Ctrl-Z, and a CR LF between the entries.
const std::string LineEnds = archiveEntry("x.jpg", "\xFF\r\n\x1A\r") + "\r\n" + archiveEntry("y.jpg", "\xFFy");

std::vector<LookupCase> lookupCases()
{
    const long secondAt = 11 + 5 + 12;  // "first.jpg 5", its data, "Second.jpg 5"
    return {
        {"first entry, no skip", ThreeEntries, "first.jpg", 11, "\xFF\xD8one"},
        {"entry right after the previous data", ThreeEntries, "Second.jpg", secondAt, "\xFFtwo!"},
        {"last entry, after white space", ThreeEntries, "third.dat", secondAt + 5 + 2 + 11, "\xFF" "3"},
        {"upper-case lookup", ThreeEntries, "FIRST.JPG", 11, "\xFF\xD8one"},
        {"lower-case lookup of a mixed-case name", ThreeEntries, "second.jpg", secondAt, "\xFFtwo!"},
        {"missing name", ThreeEntries, "fourth.jpg", -1, ""},
        {"prefix of a name", ThreeEntries, "first", -1, ""},
        {"case folding is for A-Z only", archiveEntry("a[1].jpg", "\xFFx"), "a{1}.jpg", -1, ""},
        {"bytes above 127 match exactly", archiveEntry("\xC4x.jpg", "\xFFx"), "\xE4x.jpg", -1, ""},
        {"long name in full", LongName, "averylongentryname.jpg", -1, ""},
        {"long name's first 14 characters", LongName, "averylongentry", 8 + 40 + 14, "name.jpg"},
        {"entry after a long name is lost", LongName, "c.jpg", -1, ""},
        {"truncated data: the entry itself", "a.jpg 100\xFF" "abc", "a.jpg", 9, "\xFF" "abc"},
        {"truncated data: a later name", "a.jpg 100\xFF" "abc" + archiveEntry("b.jpg", "\xFF"), "b.jpg", -1, ""},
        {"empty archive", "", "a.jpg", -1, ""},
        {"no line-ending translation in the data", LineEnds, "x.jpg", 7, "\xFF\r\n\x1A\r"},
        {"CR LF between entries is white space", LineEnds, "y.jpg", 7 + 5 + 2 + 7, "\xFFy"},
        {"size of 0 skips nothing", "a.jpg 0b.jpg 1\xFF", "b.jpg", 14, "\xFF"},
        {"negative size skips nothing", "a.jpg -3b.jpg 1\xFF", "b.jpg", 15, "\xFF"},
        {"size of ten digits ends the number", "a.jpg 0000000003\xFF" "bcb.jpg 1\xFF", "b.jpg", 16 + 3 + 7, "\xFF"},
        {"the eleventh digit is the first data byte", "a.jpg 00000000001\xFF", "a.jpg", 16, "1\xFF"},
        {"a name at the very end", "a.jpg 1\xFFz.jpg", "z.jpg", 13, ""},
        {"a size at the very end", "a.jpg 1\xFFz.jpg 4", "z.jpg", 15, ""},
    };
}

TEST(Archive, LookupsFindTheFirstDataByte)
{
    for (const LookupCase& c : lookupCases()) {
        SCOPED_TRACE(c.what);
        const HeldArchive archive(c.archive);
        const ArchiveEntry entry = archive.lookup(c.wanted);
        EXPECT_EQ(archive.offsetOf(entry), c.offset);
        if (c.offset < 0)
            continue;
        // The entry runs to the end of the archive: a reader takes what it needs.
        ASSERT_EQ(entry.available, c.archive.size() - static_cast<size_t>(c.offset));
        ASSERT_GE(entry.available, c.dataHead.size());
        EXPECT_EQ(std::string(entry.data, entry.data + c.dataHead.size()), c.dataHead);
    }
}

TEST(Archive, ReadsEveryHeaderAsTheCLibrarysStreamReadingDoes)
{
    // The hand-made cases, then mutations of small archives: bytes replaced
    // by white space, digits, signs, letters, zero bytes; bytes inserted or
    // removed; the archive cut short. Each lookup must find what the stream
    // reading finds, at the same place, or find nothing as it does.
    std::vector<std::string> archives;
    for (const LookupCase& c : lookupCases())
        archives.push_back(c.archive);
    const std::string bases[] = {
        ThreeEntries,
        LongName,
        "a.jpg +0000000003\xFFxyb.jpg\t-1\n\xFF" "c.jpg 2\xFF" "9",
        std::string("  A.JPG\v2\xFF" "1\f\rbb.jpg 00003\xFF\x00\x00" "c.jpg 0", 35),
    };
    const char alphabet[] = " \t\n\v\f\r0123456789+-aAbB.\xFF\x01";
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int i = 0; i < 6000; ++i) {
        std::string a = bases[i % 4];
        for (int edits = 1 + static_cast<int>(next(4)); edits > 0 && !a.empty(); --edits) {
            const size_t at = next(static_cast<uint32_t>(a.size()));
            const char byte = alphabet[next(sizeof alphabet)];  // the terminating zero too
            switch (next(4)) {
            case 0: a[at] = byte; break;
            case 1: a.insert(a.begin() + static_cast<long>(at), byte); break;
            case 2: a.erase(at, 1); break;
            default: a.resize(at); break;
            }
        }
        archives.push_back(a);
    }
    int compared = 0;
    int found = 0;
    for (const std::string& a : archives) {
        const HeldArchive archive(a);
        for (const char* name : {"first.jpg", "SECOND.jpg", "third.dat", "averylongentry", "a.jpg", "b.jpg", "c.jpg",
                                 "bb.jpg", "z.jpg", "x.jpg", "y.jpg"}) {
            const long expected = streamArchiveLookup(a, name);
            ASSERT_NE(expected, -2) << "fmemopen failed";
            const ArchiveEntry entry = archive.lookup(name);
            ASSERT_EQ(archive.offsetOf(entry), expected)
                << "looking up " << name << " in:\n" << testing::PrintToString(a);
            if (entry.data) {
                EXPECT_EQ(entry.available, a.size() - static_cast<size_t>(expected));
            }
            ++compared;
            found += expected >= 0;
        }
    }
    // Enough of the mutated archives stay readable in part to compare findings.
    EXPECT_GT(found, compared / 20);
}

struct CheckCase {
    const char* what;
    std::string archive;
    const char* problem;  // "" for a sound archive
};

TEST(Archive, CheckTellsWhatIsDamagedAndWhere)
{
    const std::string picture = "\xFF\xD8" + std::string(20, 'p');
    const CheckCase cases[] = {
        {"three entries", ThreeEntries, ""},
        {"white space after the last entry", ThreeEntries + " \r\n", ""},
        {"an empty entry at the end", ThreeEntries + "e.jpg 0", ""},
        {"empty", "", "holds no entries"},
        {"white space only", " \n\t", "holds no entries"},
        {"a name longer than 14 characters", LongName, "damaged at byte 48: \"averylongentry\" has no size"},
        {"a name at the end", ThreeEntries + "\nlast.jpg", "damaged at byte 49: \"last.jpg\" has no size"},
        {"a negative size", archiveEntry("a.jpg", picture) + "b.jpg -22" + picture,
         "damaged at byte 30: \"b.jpg\" has a negative size (-22)"},
        {"cut short", archiveEntry("a.jpg", picture) + archiveEntry("big.jpg", picture).substr(0, 20),
         "cut short at byte 30: \"big.jpg\" claims 22 bytes, 10 follow"},
        {"a size of eleven digits", "a.jpg 99999999999" + picture,
         "cut short at byte 0: \"a.jpg\" claims 9999999999 bytes, 23 follow"},
        {"a size beyond 32 bits (a long is 32 bits on Windows)", "a.jpg 4294967297" + picture,
         "cut short at byte 0: \"a.jpg\" claims 4294967297 bytes, 22 follow"},
        {"unprintable bytes in a name", "\x1B[2J\x80 50\xFF" "abcd",
         "cut short at byte 0: \"?[2J?\" claims 50 bytes, 5 follow"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        const HeldArchive archive(c.archive);
        std::string problem;
        const bool sound = checkArchive(archive.bytes.data(), archive.bytes.size(), problem);
        EXPECT_EQ(sound, *c.problem == '\0');
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
