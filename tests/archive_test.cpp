// The AssetArchive reader: where each lookup leaves the stream, what it
// cannot find, and that a failed lookup leaves nothing open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/archive.h"
#include "support/archive_writer.h"
#include "support/scratch_dir.h"

namespace {

struct LookupCase {
    const char* what;
    std::string archive;
    const char* wanted;
    long offset;           // of the first data byte, or -1 for no stream
    std::string dataHead;  // the bytes the stream reads first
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
    };
}

TEST(Archive, LookupsLeaveTheStreamAtTheFirstDataByte)
{
    ScratchDirectory dir;
    const int descriptorsBefore = openDescriptorCount();
    for (const LookupCase& c : lookupCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes("orvanth.dat", c.archive));
        FILE* stream = openArchiveEntry(c.wanted);
        if (c.offset < 0) {
            EXPECT_EQ(stream, nullptr);
        } else {
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(std::ftell(stream), c.offset);
            std::string head(c.dataHead.size(), '\0');
            EXPECT_EQ(std::fread(&head[0], 1, head.size(), stream), head.size());
            EXPECT_EQ(head, c.dataHead);
            std::fclose(stream);
        }
        EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    }
}

TEST(Archive, NoArchiveNoStream)
{
    ScratchDirectory dir;
    const int descriptorsBefore = openDescriptorCount();
    EXPECT_EQ(openArchiveEntry("first.jpg"), nullptr);
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST(Archive, NoLineEndingTranslation)
{
    // Data holding CR LF and a Ctrl-Z must reach the reader untouched, and
    // a CR LF between entries is only white space.
    ScratchDirectory dir;
    const std::string data = "\xFF\r\n\x1A\r";
    ASSERT_TRUE(writeBytes("orvanth.dat", archiveEntry("x.jpg", data) + "\r\n" + archiveEntry("y.jpg", "\xFFy")));
    FILE* stream = openArchiveEntry("x.jpg");
    ASSERT_NE(stream, nullptr);
    std::string head(data.size(), '\0');
    ASSERT_EQ(std::fread(&head[0], 1, head.size(), stream), head.size());
    EXPECT_EQ(head, data);
    std::fclose(stream);
    stream = openArchiveEntry("y.jpg");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::ftell(stream), 7 + 5 + 2 + 7);
    std::fclose(stream);
}

}  // namespace
