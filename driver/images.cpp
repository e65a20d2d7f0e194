// images.cpp - decoding the show's pictures and keeping them in the ImageBank.
//
// Each picture is a JPEG entry of the AssetArchive, decoded once at start-up
// (picture_decoder.h) from the archive read whole into memory.
// loadImageBank shows the loading screen while it fills the fourteen slots;
// the scenes then read the pictures at fixed sizes, so checkImageBank holds
// the show back unless every slot has the size its readers need.
#include "driver/images.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/archive.h"
#include "driver/picture_decoder.h"
#include "platform/platform.h"
#include "render/framebuffer.h"

uint16_t** ImageBankPictureList = nullptr;
uint16_t* MainPicture = nullptr;
uint16_t* CirclesPicture = nullptr;
uint16_t* LogoPicture = nullptr;
uint16_t* CowPicture = nullptr;
uint16_t* ScrollerPicture = nullptr;
uint16_t* PlainPicture = nullptr;
uint16_t* EndLogo1 = nullptr;
uint16_t* EndLogo2 = nullptr;
uint16_t* EndLogo3 = nullptr;
int32_t loadingBarLength = loadingBarStep;

const ArchivePicture ArchivePictures[ArchivePictureCount] = {
    {"fullwide.jpg", 640, 420},  // the loading screen: its band, rows 60-419, is copied
    {"image1.jpg", 640, 360},    {"image2.jpg", 640, 360},   {"image3.jpg", 640, 360},
    {"image4.jpg", 640, 360},    {"image5.jpg", 640, 360},   {"main.jpg", 320, 200},
    {"circles.jpg", 640, 480},   {"orvanth.jpg", 640, 466},  {"amb_cow.jpg", 640, 420},
    {"scroller.jpg", 2000, 100}, {"image.jpg", 640, 420},    {"endlogo1.jpg", 640, 360},
    {"endlogo2.jpg", 640, 360},  {"endlogo3.jpg", 640, 360},
};

namespace {

// How far loading a picture got, so that each missing one is reported
// exactly once: "can't open" names an entry that is not in the archive, the
// decoder's failures are reported by checkImageBank.
enum class LoadStage {
    NotLoaded,     // loadImageBank has not run (or the bank was released)
    NotInArchive,  // "can't open" already said
    Decoded,       // the decoder's failure says the rest
};

uint16_t* decodeEntry(const uint8_t* archive, size_t archiveSize, const char* name, int* width, int* height,
                      LoadStage* stage, DecodeFailure* failure)
{
    const ArchiveEntry entry = openArchiveEntry(archive, archiveSize, name);
    if (!entry.data) {
        std::fprintf(stderr, "can't open %s\n", name);
        *stage = LoadStage::NotInArchive;
        return nullptr;
    }
    *stage = LoadStage::Decoded;
    return loadImageFromMemory(name, entry.data, entry.available, width, height, failure);
}

// Where each slot's picture goes: its place in ImageBankPictureList, or
// the named picture's variable.
struct BankSlot {
    int listPosition;  // index in ImageBankPictureList, or -1
    uint16_t** picture;
};

constexpr int BankSlots = 14;
constexpr int PictureListSize = 5;

const BankSlot Slots[BankSlots] = {
    {0, nullptr},           {1, nullptr},         {2, nullptr},          {3, nullptr},
    {4, nullptr},           {-1, &MainPicture},   {-1, &CirclesPicture}, {-1, &LogoPicture},
    {-1, &CowPicture},      {-1, &ScrollerPicture}, {-1, &PlainPicture}, {-1, &EndLogo1},
    {-1, &EndLogo2},        {-1, &EndLogo3},
};
static_assert(BankSlots + 1 == ArchivePictureCount, "the loading screen and one picture per slot");

// The archive's picture for a slot: the slots follow the loading screen.
const ArchivePicture& slotEntry(int slot)
{
    return ArchivePictures[slot + 1];
}

struct LoadedSize {
    int width;
    int height;
    LoadStage stage;
    DecodeFailure failure;
};
LoadedSize loadedSizes[BankSlots];

uint16_t* slotPicture(const BankSlot& slot)
{
    if (slot.listPosition < 0)
        return *slot.picture;
    return ImageBankPictureList ? ImageBankPictureList[slot.listPosition] : nullptr;
}

const ArchivePicture& LoadingScreen = ArchivePictures[0];
constexpr int BandFirstIndex = 60 * ScreenWidth;        // 38400
constexpr int BandEndRow = 420;                         // one past row 419
constexpr int BandEndIndex = BandEndRow * ScreenWidth;  // 268800
constexpr int LoadingBarStart = 283 * ScreenWidth + 213;  // 181333
constexpr int LoadingBarHeight = 22;
constexpr int LoadingBarColour = 0xFCC1;

void reportWrongSize(const char* name, int width, int height, int widthNeeded, int rowsNeeded)
{
    std::fprintf(stderr, "%s is %dx%d, needs %d wide and at least %d rows\n", name, width, height, widthNeeded,
                 rowsNeeded);
}

}  // namespace

uint16_t* loadImage(const uint8_t* archive, size_t archiveSize, const char* name, int* width, int* height)
{
    LoadStage stage;
    DecodeFailure failure;
    return decodeEntry(archive, archiveSize, name, width, height, &stage, &failure);
}

void loadImageBank()
{
    // The archive is read once and every picture decoded from memory. When
    // it is missing or damaged, one line says so before the pictures that
    // cannot be found are named.
    std::vector<uint8_t> archive;
    std::string problem;
    const bool sound = sys::readDataFile(ArchiveFileName, archive, &problem) &&
                       checkArchive(archive.data(), archive.size(), problem);
    if (!sound)
        std::fprintf(stderr, "%s: %s\n", ArchiveFileName, problem.c_str());

    int width = 0;
    int height = 0;
    uint16_t* background = loadImage(archive.data(), archive.size(), LoadingScreen.name, &width, &height);
    // Without a background of the screen's width and the band's rows the
    // loading screen goes without it rather than read outside the picture.
    if (background && width == LoadingScreen.width && height >= LoadingScreen.rowsNeeded) {
        for (int i = BandFirstIndex; i < BandEndIndex; ++i)
            FrameBuffer[i] = background[i];
    } else if (background) {
        reportWrongSize(LoadingScreen.name, width, height, LoadingScreen.width, LoadingScreen.rowsNeeded);
    }
    sys::displayPresent();

    ImageBankPictureList = static_cast<uint16_t**>(std::calloc(PictureListSize, sizeof(uint16_t*)));
    for (int s = 0; s < BankSlots; ++s) {
        const BankSlot& slot = Slots[s];
        LoadedSize& size = loadedSizes[s];
        size.width = size.height = 0;
        uint16_t* picture = decodeEntry(archive.data(), archive.size(), slotEntry(s).name, &size.width, &size.height,
                                        &size.stage, &size.failure);
        if (slot.listPosition >= 0) {
            if (ImageBankPictureList) {
                ImageBankPictureList[slot.listPosition] = picture;
            } else {
                std::free(picture);
                size.failure = DecodeFailure::NoMemory;
            }
        } else {
            *slot.picture = picture;
        }
        fillRect(LoadingBarStart, loadingBarLength >> 16, LoadingBarHeight, LoadingBarColour);
        sys::displayPresent();
        loadingBarLength += loadingBarStep;
    }
    std::free(background);
}

bool checkImageBank()
{
    bool usable = true;
    for (int s = 0; s < BankSlots; ++s) {
        const BankSlot& slot = Slots[s];
        const ArchivePicture& entry = slotEntry(s);
        const LoadedSize& size = loadedSizes[s];
        if (!slotPicture(slot)) {
            usable = false;
            if (size.stage == LoadStage::NotLoaded) {
                std::fprintf(stderr, "%s was not loaded\n", entry.name);
                continue;
            }
            if (size.stage == LoadStage::NotInArchive)
                continue;  // loadImage has named it
            switch (size.failure) {
            case DecodeFailure::TooLarge:
                break;  // the decoder has named it
            case DecodeFailure::NoMemory:
                std::fprintf(stderr, "%s: out of memory\n", entry.name);
                break;
            case DecodeFailure::NotRgb:
                std::fprintf(stderr, "%s is not a colour picture\n", entry.name);
                break;
            case DecodeFailure::Undecodable:
            case DecodeFailure::None:
                std::fprintf(stderr, "%s could not be decoded\n", entry.name);
                break;
            }
        } else if (size.width != entry.width || size.height < entry.rowsNeeded) {
            usable = false;
            reportWrongSize(entry.name, size.width, size.height, entry.width, entry.rowsNeeded);
        }
    }
    return usable;
}

void releaseImageBank()
{
    if (ImageBankPictureList)
        for (int i = 0; i < PictureListSize; ++i)
            std::free(ImageBankPictureList[i]);
    std::free(ImageBankPictureList);
    ImageBankPictureList = nullptr;
    uint16_t** const named[] = {&MainPicture, &CirclesPicture, &LogoPicture, &CowPicture, &ScrollerPicture,
                                &PlainPicture, &EndLogo1, &EndLogo2, &EndLogo3};
    for (uint16_t** picture : named) {
        std::free(*picture);
        *picture = nullptr;
    }
    for (LoadedSize& size : loadedSizes)
        size = LoadedSize{0, 0, LoadStage::NotLoaded, DecodeFailure::None};
}
