// Picture loading through libjpeg, the ImageBank's loading screen, the
// report of a missing or damaged archive and the size check that keeps the
// scenes inside their pictures. Every picture is a real JPEG file written by
// libjpeg into an archive held in memory, handed to the bank as its data file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "driver/images.h"
#include "platform/headless.h"
#include "render/framebuffer.h"
#include "support/archive_writer.h"
#include "support/child_show.h"
#include "support/jpeg_writer.h"
#include "support/scratch_dir.h"

namespace {

using testjpeg::JpegOptions;

// The colours come back unchanged only where a whole 8x8 block has one colour, so the pictures
// compared pixel by pixel change colour at multiples of 8: bands at columns 16 and 32 and row 8,
// boxes at column 64 and row 32. Moving such an edge brings in rounding and ringing.
const JpegOptions ExactColour{100, 3, true};  // flat 8x8 blocks come back unchanged

struct Rgb {
    uint8_t r, g, b;
};

// width x height pixels, colour chosen per pixel.
template <typename ColourAt>
std::string rgbPicture(int width, int height, ColourAt colourAt, const JpegOptions& options = ExactColour)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = colourAt(x, y);
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    return testjpeg::encodeRgb888(rgb.data(), width, height, options);
}

// Two RGB565 colours: a 64x32 box at the top left in one, the rest in the other.
std::string boxPicture(int width, int height, uint16_t box, uint16_t rest)
{
    // The cast comes before the multiplication so that the product is formed in size_t and not in
    // int.
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = (x < 64 && y < 32) ? box : rest;
    return testjpeg::encodeRgb565(pixels.data(), width, height, ExactColour);
}

int countOccurrences(const std::string& text, const std::string& part)
{
    // The search resumes one character after each match, so overlapping matches count too. The
    // messages counted here carry a file name or a line end, which keeps them from overlapping
    // themselves.
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// ---- loadImage --------------------------------------------------------------

TEST(LoadImage, ConvertsToRgb565ByTruncation)
{
    // Three colour bands of 16 columns over an odd 53x21 picture; the lower
    // rows carry the bands in another order, so a wrong row pitch or a
    // swapped channel shows.
    const Rgb bands[3] = {{255, 128, 7}, {8, 4, 8}, {7, 3, 7}};
    // Truncation keeps the top 5, 6 and 5 bits. 255, 128, 7 becomes 31, 32, 0, which packs to
    // 0xFC00; 8, 4, 8 is the smallest colour with one step in each channel, 0x0821; 7, 3, 7 lies
    // just below it and gives 0, where rounding to the nearest step would not.
    const uint16_t expected[3] = {0xFC00, 0x0821, 0x0000};
    // The cap at 2 keeps columns 48 to 52 in the third band, since 48 / 16 is 3. From row 8 down
    // the index moves on by one: column 0 is band 0 at the top and band 1 below, column 40 goes
    // from band 2 to band 0.
    auto bandAt = [](int x, int y) { return (std::min(x / 16, 2) + (y >= 8 ? 1 : 0)) % 3; };
    const std::vector<uint8_t> archive =
        archiveBytes(archiveEntry("bands.jpg", rgbPicture(53, 21, [&](int x, int y) { return bands[bandAt(x, y)]; })));
    // The -1 cannot be a real size, so a loader that leaves these unset is noticed.
    int width = -1;
    int height = -1;
    uint16_t* pixels = loadImage(archive.data(), archive.size(), "bands.jpg", &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 53);
    EXPECT_EQ(height, 21);
    // All wrong pixels are counted but only the first four are printed, so a wrong row pitch does
    // not flood the log with a thousand lines.
    int wrong = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 53; ++x)
            if (pixels[y * 53 + x] != expected[bandAt(x, y)] && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << pixels[y * 53 + x];
    EXPECT_EQ(wrong, 0);
    // The caller owns the pixels and hands them back with std::free, so loadImage must allocate
    // them with malloc or its kin.
    std::free(pixels);
}

TEST(LoadImage, DecodesAnOrdinaryYCbCrFile)
{
    // An everyday JPEG stores luminance and chrominance with halved colour
    // resolution, here with partial blocks at the right and bottom edges.
    const uint16_t left = 0x8DFF;   // ColourBlue
    const uint16_t right = 0xFCC1;  // ColourOrange
    // 61x35 is a multiple of neither 8 nor 16, which gives the partial blocks. The colour edges at
    // column 32 and row 16 fall on the 16x16 units that halved colour resolution uses, so the
    // units inside each area stay flat.
    const int width = 61;
    const int height = 35;
    std::vector<uint16_t> picture(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture[y * width + x] = (x < 32 && y < 16) ? left : right;
    const std::vector<uint8_t> archive =
        archiveBytes(archiveEntry("plain.jpg", testjpeg::encodeRgb565(picture.data(), width, height, {100, 3, false})));
    // The two size pointers are left out here, so this also covers a caller that does not ask for
    // the size.
    uint16_t* pixels = loadImage(archive.data(), archive.size(), "plain.jpg");
    ASSERT_NE(pixels, nullptr);
    // Away from the edge between the colours, where the decoder may ring.
    for (auto [x, y] : {std::pair{0, 0}, {20, 8}, {31 - 4, 15 - 4}, {40, 2}, {5, 30}, {60, 34}, {60, 0}})
        EXPECT_EQ(pixels[y * width + x], picture[y * width + x]) << x << "," << y;
    std::free(pixels);
}

// An archive entry that loadImage must turn down. An empty message means that nothing at all may
// be printed.
struct RejectCase {
    const char* what;
    std::string entryData;
    const char* message;  // expected on standard error
};

TEST(LoadImage, RejectsWhatIsNotAColourJpegAndReleasesEverything)
{
    const Rgb grey{90, 90, 90};
    const Rgb red{200, 10, 10};
    // A sound colour file, used only for its first 40 bytes in the last case. The one-component
    // case encodes the same pattern, so the number of components is what makes it unacceptable.
    const std::string colour = rgbPicture(33, 17, [&](int x, int) { return x < 8 ? grey : red; });
    // The explicit length of the second entry keeps the zero byte inside the string; built from
    // the bare literal it would end after the first byte.
    const RejectCase cases[] = {
        {"one component", rgbPicture(33, 17, [&](int x, int) { return x < 8 ? grey : red; }, {100, 1, false}), ""},
        {"not a JPEG", std::string("\xFF\x00garbage that is no picture", 27), "Not a JPEG file"},
        {"ends inside the header", colour.substr(0, 40), "Premature end"},
    };
    for (const RejectCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> archive = archiveBytes(archiveEntry("bad.jpg", c.entryData));
        int width = -1;
        int height = -1;
        testing::internal::CaptureStderr();
        uint16_t* pixels = loadImage(archive.data(), archive.size(), "bad.jpg", &width, &height);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(pixels, nullptr);
        // Does nothing for the expected null, and releases the picture if a bad file was accepted
        // after all.
        std::free(pixels);
        // A refused picture must leave the caller's size variables untouched.
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
        // The one-component file is a valid JPEG, so libjpeg has nothing to complain about and
        // loadImage refuses it in silence. It is checkImageBank that names such a picture, as the
        // flawed archive below shows.
        if (*c.message)
            EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        else
            EXPECT_EQ(errors, "");
    }
}

TEST(LoadImage, MissingEntryOrArchiveIsReportedByName)
{
    testing::internal::CaptureStderr();
    // A null archive of size 0 is a legal argument and gives the same line as a name that is not
    // in the archive.
    EXPECT_EQ(loadImage(nullptr, 0, "main.jpg"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't open main.jpg\n");

    const std::vector<uint8_t> archive = archiveBytes(archiveEntry("other.jpg", boxPicture(17, 9, 0x1234, 0x4321)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadImage(archive.data(), archive.size(), "Nothere.jpg"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't open Nothere.jpg\n");
}

// ---- ImageBank --------------------------------------------------------------

struct SlotPicture {
    const char* name;
    int width;
    int height;
    // The colour of the 64x32 box at the top left, then that of all other pixels, as boxPicture
    // takes them.
    uint16_t box;
    uint16_t rest;
};

// The slots of the driver's list (after its loading screen), the 640-wide
// pictures at the fewest rows their readers use or a full screen; each slot
// in its own colours so a picture in the wrong slot shows.
const std::vector<SlotPicture> BankPictures = [] {
    // One row for each slot, in the order of ArchivePictures from its second entry on, so a change
    // to the order or length of that list must be made here and in slotFor as well.
    const struct {
        bool fullScreen;
        uint16_t box, rest;
    } looks[] = {
        {false, 0x0841, 0x1082}, {true, 0x18C3, 0x2104},  {false, 0x2945, 0x3186}, {false, 0x39C7, 0x4208},
        {false, 0x4A49, 0x528A}, {false, 0x5ACB, 0x630C}, {false, 0x6B4D, 0x738E}, {false, 0x7BCF, 0x8410},
        {false, 0x8C51, 0x9492}, {false, 0x9CD3, 0xA514}, {false, 0xAD55, 0xB596}, {false, 0xBDD7, 0xC618},
        {true, 0xCE59, 0xD69A},  {false, 0xDEDB, 0xE71C},
    };
    std::vector<SlotPicture> pictures;
    for (int i = 0; i < 14; ++i) {
        // The shift by one skips the loading picture in entry 0. Most pictures get exactly
        // rowsNeeded rows, so the size check must accept the minimum itself.
        const ArchivePicture& p = ArchivePictures[i + 1];
        pictures.push_back({p.name, p.width, looks[i].fullScreen ? ScreenHeight : p.rowsNeeded, looks[i].box,
                            looks[i].rest});
    }
    return pictures;
}();

// Gives the address of the slot and not the picture, so that the value is read when the caller
// dereferences it. Slots 0 to 4 lie in ImageBankPictureList and can be asked for only while that
// list exists; slots 5 to 13 are variables of their own and can be read after a release too.
uint16_t* const* slotFor(int i)
{
    static uint16_t** const named[] = {&MainPicture, &CirclesPicture, &LogoPicture, &CowPicture, &ScrollerPicture,
                                       &PlainPicture, &EndLogo1, &EndLogo2, &EndLogo3};
    return i < 5 ? &ImageBankPictureList[i] : named[i - 5];
}

const uint16_t ScreenFill = 0x1234;
const uint16_t LoadingBorder = 0x07E0;  // rows 0-59 and 420-479 of the loading picture
const uint16_t LoadingLeft = 0x001F;
const uint16_t LoadingRight = 0x3333;

// The loading picture: its own colours outside the band, so a copy of too
// many rows shows, and two colours across the band.
std::string loadingPicture()
{
    std::vector<uint16_t> pixels(ScreenPixels);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            pixels[y * ScreenWidth + x] = (y < 60 || y >= 420) ? LoadingBorder : (x < 320 ? LoadingLeft : LoadingRight);
    return testjpeg::encodeRgb565(pixels.data(), ScreenWidth, ScreenHeight, ExactColour);
}

// Archive entries by name, encoded once for the whole test run.
const std::map<std::string, std::string>& goodEntries()
{
    static const std::map<std::string, std::string> entries = [] {
        std::map<std::string, std::string> e;
        e[ArchivePictures[0].name] = loadingPicture();
        for (const SlotPicture& p : BankPictures)
            e[p.name] = boxPicture(p.width, p.height, p.box, p.rest);
        return e;
    }();
    return entries;
}

// The map hands out its entries sorted by name, so the archive's order is not the loading order.
// The damage tests depend on this: what is lost after a damaged entry is whatever sorts behind it.
std::string bankArchive(const std::map<std::string, std::string>& entries)
{
    std::string archive;
    for (const auto& [name, data] : entries)
        archive += archiveEntry(name, data);
    return archive;
}

class ImageBankTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openDisplay());
        std::fill(FrameBuffer, FrameBuffer + ScreenPixels, ScreenFill);
        // The bar's length is a global that grows while pictures load, so it goes back to its
        // starting value; otherwise a second test in the same process would begin with a bar
        // already drawn.
        loadingBarLength = loadingBarStep;
        // The count of presented frames runs on from test to test, so the tests look at the
        // difference from here.
        presentsBefore = headless::presentCount();
    }
    void TearDown() override
    {
        // The hook goes first, because it may hold references to locals of a test body that has
        // already returned.
        headless::setPresentHook(nullptr);
        headless::clearDataFiles();
        sys::setDataDirectory(nullptr);
        // Some tests have released the bank themselves and one has not loaded it, so
        // releaseImageBank must accept being called with nothing to release.
        releaseImageBank();
        closeDisplay();
    }

    static void handArchive(const std::string& archive) { headless::setDataFile("orvanth.dat", archiveBytes(archive)); }

    int presentsBefore = 0;
};

// The loading bar's width on the given row, from its left edge at column 213.
int barWidth(const uint16_t* frame, int row)
{
    // Counts orange pixels up to the first other colour. The loading picture has no orange in it,
    // so the count ends where the bar does.
    int width = 0;
    while (213 + width < ScreenWidth && frame[row * ScreenWidth + 213 + width] == 0xFCC1)
        ++width;
    return width;
}

bool outsideBandIs(const uint16_t* frame, uint16_t value)
{
    // One loop covers both borders: i runs through rows 0 to 59 from the top, and the mirrored
    // index runs through rows 479 to 420 from the bottom.
    for (int i = 0; i < 60 * ScreenWidth; ++i)
        if (frame[i] != value || frame[ScreenPixels - 1 - i] != value)
            return false;
    return true;
}

TEST_F(ImageBankTest, LoadingScreenGrowsTheBarOncePerPicture)
{
    const std::string archive = bankArchive(goodEntries());
    handArchive(archive);
    std::vector<int> widths;
    // Runs at each present and sees the frame as shown. Rows 283 and 304 are the bar's first and
    // last, so rows 282 and 305 and column 212 must be free of it.
    headless::setPresentHook([&](const uint16_t* frame) {
        const int width = barWidth(frame, 283);
        widths.push_back(width);
        EXPECT_EQ(barWidth(frame, 304), width);
        EXPECT_NE(frame[282 * ScreenWidth + 213], 0xFCC1);
        EXPECT_NE(frame[305 * ScreenWidth + 213], 0xFCC1);
        EXPECT_NE(frame[283 * ScreenWidth + 212], 0xFCC1);
        EXPECT_TRUE(outsideBandIs(frame, ScreenFill));
    });
    testing::internal::CaptureStderr();
    loadImageBank();
    const bool usable = checkImageBank();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(usable);

    // One present with an empty bar, then one after each of the 14 pictures.
    EXPECT_EQ(headless::presentCount() - presentsBefore, 15);
    // The bar gains 15 or 16 columns at a time, so its width is not a plain multiple of 15: after
    // 14 pictures it is 215 and not 210.
    const std::vector<int> expected = {0, 15, 30, 46, 61, 77, 92, 107, 123, 138, 154, 169, 185, 200, 215};
    EXPECT_EQ(widths, expected);

    // The band holds the loading picture wherever the bar is not.
    uint16_t* background =
        loadImage(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), ArchivePictures[0].name);
    // The band is compared with the decoded picture and not with the colour constants, because the
    // edges at rows 60 and 420 cut through 8-row blocks (56 to 63 and 416 to 423), where decoding
    // need not return the exact colours.
    ASSERT_NE(background, nullptr);
    int wrong = 0;
    for (int y = 60; y < 420; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            // The full bar covers columns 213 to 427, which is 213 + 215 - 1.
            const bool bar = y >= 283 && y < 305 && x >= 213 && x < 428;
            const uint16_t want = bar ? 0xFCC1 : background[y * ScreenWidth + x];
            if (FrameBuffer[y * ScreenWidth + x] != want)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // Checks the reference itself, well away from its edges, so that the comparison above cannot
    // pass against a wrong picture.
    EXPECT_EQ(background[100 * ScreenWidth + 10], LoadingLeft);
    EXPECT_EQ(background[100 * ScreenWidth + 630], LoadingRight);
    EXPECT_EQ(background[10], LoadingBorder);
    std::free(background);

    for (int i = 0; i < 14; ++i) {
        const SlotPicture& p = BankPictures[i];
        SCOPED_TRACE(p.name);
        const uint16_t* picture = *slotFor(i);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture[0], p.box);
        // Column 63 of row 31 is the box's last pixel and column 64 the first beyond it, so a
        // wrong row width shows here. The final pixel shows that the picture reaches its full
        // height.
        EXPECT_EQ(picture[31 * p.width + 63], p.box);
        EXPECT_EQ(picture[31 * p.width + 64], p.rest);
        EXPECT_EQ(picture[static_cast<size_t>(p.height) * p.width - 1], p.rest);
    }

    releaseImageBank();
    EXPECT_EQ(ImageBankPictureList, nullptr);
    // Starts at 5 because the first five slots went away with the list.
    for (int i = 5; i < 14; ++i)
        EXPECT_EQ(*slotFor(i), nullptr);
}

// Pictures the scenes could not read: each reported once, by name.
std::map<std::string, std::string> flawedEntries()
{
    std::map<std::string, std::string> entries = goodEntries();
    entries.erase("fullwide.jpg");
    entries.erase("endlogo2.jpg");
    // The width must match exactly, so one column too many is refused although there are enough
    // rows. For image3.jpg below it is the height that fails, by a single row.
    entries["main.jpg"] = boxPicture(321, 200, 0x5ACB, 0x630C);
    entries["image3.jpg"] = boxPicture(640, 359, 0x2945, 0x3186);
    entries["scroller.jpg"] = "\xFF\x01 not a picture";
    // Full size on purpose, so that the missing colour is the only thing wrong with it.
    entries["circles.jpg"] = testjpeg::encodeRgb565(std::vector<uint16_t>(640 * 480, 0x6B4D).data(), 640, 480,
                                                    {100, 1, false});
    return entries;
}

// One line for each flaw made in flawedEntries; the two lists must change together. A picture that
// is missing gets its line while loading and must not be named again by the check.
const char* const FlawMessages[] = {
    "can't open fullwide.jpg\n",
    "can't open endlogo2.jpg\n",
    "main.jpg is 321x200, needs 320 wide and at least 200 rows\n",
    "image3.jpg is 640x359, needs 640 wide and at least 360 rows\n",
    "scroller.jpg could not be decoded\n",
    "circles.jpg is not a colour picture\n",
};

TEST_F(ImageBankTest, UnusablePicturesAreReportedAndStopTheShow)
{
    handArchive(bankArchive(flawedEntries()));
    testing::internal::CaptureStderr();
    loadImageBank();
    const bool usable = checkImageBank();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(usable);
    for (const char* message : FlawMessages)
        EXPECT_EQ(countOccurrences(errors, message), 1) << message << "in:\n" << errors;
    // Those, plus the library's own line about the scroller, and nothing else.
    EXPECT_EQ(countOccurrences(errors, "\n"), 7) << errors;
    EXPECT_NE(errors.find("Not a JPEG file"), std::string::npos) << errors;

    // Loading went on regardless, without a background to show.
    EXPECT_EQ(headless::presentCount() - presentsBefore, 15);
    EXPECT_EQ(FrameBuffer[100 * ScreenWidth + 10], ScreenFill);
    // The bar moves on for a picture that failed as well, so it still reaches its full width.
    EXPECT_EQ(barWidth(FrameBuffer, 290), 215);
    EXPECT_EQ(EndLogo2, nullptr);
    EXPECT_NE(EndLogo3, nullptr);
}

TEST_F(ImageBankTest, CheckBeforeLoadingFindsNothing)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(checkImageBank());
    // 14 and not 15, because the check leaves out the loading picture.
    EXPECT_EQ(countOccurrences(testing::internal::GetCapturedStderr(), "was not loaded\n"), 14);
}

TEST_F(ImageBankTest, AMissingOrDamagedArchiveIsReportedInOneLineBeforeThePictures)
{
    const std::string sound = bankArchive(goodEntries());
    // The trailing space belongs to the entry's header and makes the match that of the name field.
    // These nine characters are what the long-name case cuts out and replaces.
    const size_t mainAt = sound.find("main.jpg ");
    const size_t cowAt = sound.find("amb_cow.jpg ");
    const std::string cowSize = std::to_string(goodEntries().at("amb_cow.jpg").size());
    // hand puts the archive in place and runs only after the state of the case before has been
    // cleared. missing counts the loading picture too, so it is 15 when nothing can be read, 3
    // when main.jpg and the two entries behind it are lost, and 14 when only the entry ahead of
    // amb_cow.jpg survives.
    struct Case {
        const char* what;
        std::function<void()> hand;
        std::string line;  // the first line on standard error
        int missing;       // "can't open" lines after it
    };
    ScratchDirectory holder(false);  // a data directory with a folder where the archive belongs
    ASSERT_TRUE(std::filesystem::create_directory(holder.path() + "/orvanth.dat"));
    const Case cases[] = {
        {"no archive", [] { sys::setDataDirectory("/nonexistent/orvanth-data"); },
         "orvanth.dat: No such file or directory\n", 15},
        {"a folder in its place", [&] { sys::setDataDirectory(holder.path().c_str()); },
         "orvanth.dat: Is a directory\n", 15},
        {"empty", [] { handArchive(""); }, "orvanth.dat: holds no entries\n", 15},
        {"a long name in place of main.jpg",
         [&] { handArchive(sound.substr(0, mainAt) + "main-picture-copy.jpg " + sound.substr(mainAt + 9)); },
         "orvanth.dat: damaged at byte " + std::to_string(mainAt) + ": \"main-picture-c\" has no size\n", 3},
        {"cut short inside amb_cow.jpg", [&] { handArchive(sound.substr(0, cowAt + 100)); },
         "orvanth.dat: cut short at byte " + std::to_string(cowAt) + ": \"amb_cow.jpg\" claims " + cowSize +
             " bytes, " + std::to_string(100 - 12 - cowSize.size()) + " follow\n",
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sources are cleared, so that an archive or directory from the case before cannot
        // answer for this one.
        headless::clearDataFiles();
        sys::setDataDirectory(nullptr);
        c.hand();
        testing::internal::CaptureStderr();
        loadImageBank();
        const bool usable = checkImageBank();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(usable);
        // Takes the text up to and including the first line end. With no line end at all, npos + 1
        // wraps to 0 and the empty result fails the comparison.
        EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), c.line) << errors;
        // The archive is named once, however many pictures are then looked up in it.
        EXPECT_EQ(countOccurrences(errors, "orvanth.dat"), 1) << errors;
        EXPECT_EQ(countOccurrences(errors, "can't open "), c.missing) << errors;
        releaseImageBank();
    }
}

TEST(ImageBankShow, UnusablePicturesEndTheShowWithStatusTwo)
{
    std::map<std::string, std::string> entries = goodEntries();
    entries.erase("endlogo2.jpg");
    // One row short of the 200 needed, beside a picture that is missing, so the child must report
    // both kinds of flaw before it ends.
    entries["main.jpg"] = boxPicture(320, 199, 0x5ACB, 0x630C);
    const std::string archive = bankArchive(entries);
    // No song file is needed: without the song clock the headless player
    // loads nothing.
    const ChildShowResult r = runChildShow([&] { headless::setDataFile("orvanth.dat", archiveBytes(archive)); }, false);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(countOccurrences(r.errors, "can't open endlogo2.jpg\n"), 1) << r.errors;
    EXPECT_EQ(countOccurrences(r.errors, "main.jpg is 320x199, needs 320 wide and at least 200 rows\n"), 1) << r.errors;
    // The archive itself is sound, so only the pictures may be named.
    EXPECT_EQ(countOccurrences(r.errors, "orvanth.dat"), 0) << r.errors;
    EXPECT_NE(r.output.find("Loading music"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("frames/sec"), std::string::npos) << r.output;
}

}  // namespace
