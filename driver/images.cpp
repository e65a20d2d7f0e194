// images.cpp - decoding the show's pictures and keeping them in the ImageBank.
//
// Each picture is a JPEG entry of the AssetArchive, decoded once at start-up
// by libjpeg to 24-bit RGB and turned into RGB565 by dropping the low bits.
// loadImageBank shows the loading screen while it fills the fourteen slots;
// the scenes then read the pictures at fixed sizes, so checkImageBank holds
// the show back unless every slot has the size its readers need.
#include "driver/images.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "driver/archive.h"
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

namespace {

// Why a picture is missing, so that each one is reported exactly once.
enum class LoadFailure {
    NotLoaded,      // loadImageBank has not run (or the bank was released)
    None,
    NotInArchive,   // "can't open" already said
    Undecodable,    // the library has said why, but not which picture
    NotRgb,         // nothing said yet
    TooLarge,       // refused before decoding, and said so
    NoMemory,       // nothing said yet
};

// The scroller strip is the widest picture, the full screen the tallest.
constexpr int MaxPictureWidth = 2000;
constexpr int MaxPictureHeight = ScreenHeight;

struct DecodeErrorManager {
    jpeg_error_mgr standard;  // first, so the library's pointer is ours too
    std::jmp_buf jumpBack;
};

[[noreturn]] void reportAndJumpBack(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<DecodeErrorManager*>(info->err)->jumpBack, 1);
}

uint16_t* decodeImage(const char* name, int* width, int* height, LoadFailure* failure)
{
    *failure = LoadFailure::None;
    FILE* stream = openArchiveEntry(name);
    if (!stream) {
        std::fprintf(stderr, "can't open %s\n", name);
        *failure = LoadFailure::NotInArchive;
        return nullptr;
    }

    jpeg_decompress_struct info;
    DecodeErrorManager errors;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = reportAndJumpBack;
    // Touched after setjmp and needed after the jump: kept out of registers.
    JSAMPROW* volatile rows = nullptr;
    JSAMPLE* volatile samples = nullptr;
    if (setjmp(errors.jumpBack)) {
        jpeg_destroy_decompress(&info);
        std::fclose(stream);
        std::free(samples);
        std::free(rows);
        *failure = LoadFailure::Undecodable;
        return nullptr;
    }

    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, stream);
    jpeg_read_header(&info, TRUE);
    // A header is free to claim 65535 x 65535 pixels: gigabytes to hold and
    // minutes to decode from a file of a few hundred bytes. No reader of the
    // show looks beyond the widest and tallest picture it has.
    if (info.image_width > MaxPictureWidth || info.image_height > MaxPictureHeight) {
        std::fprintf(stderr, "%s is %ux%u, larger than any picture of the show (%dx%d)\n", name,
                     static_cast<unsigned>(info.image_width), static_cast<unsigned>(info.image_height),
                     MaxPictureWidth, MaxPictureHeight);
        jpeg_destroy_decompress(&info);
        std::fclose(stream);
        *failure = LoadFailure::TooLarge;
        return nullptr;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    const size_t w = info.output_width;
    const size_t h = info.output_height;
    const size_t rowBytes = w * static_cast<size_t>(info.output_components);
    rows = static_cast<JSAMPROW*>(std::malloc(h * sizeof(JSAMPROW)));
    samples = static_cast<JSAMPLE*>(std::malloc(rowBytes * h));
    // libjpeg-turbo would widen a grey file to three equal channels; the
    // pictures are colour pictures, so a file of other than three
    // components is refused whatever the library offers to make of it.
    const bool colour = info.num_components == 3 && info.output_components == 3;
    if (!rows || !samples || !colour) {
        jpeg_destroy_decompress(&info);
        std::fclose(stream);
        std::free(samples);
        std::free(rows);
        *failure = (rows && samples) ? LoadFailure::NotRgb : LoadFailure::NoMemory;
        return nullptr;
    }
    for (size_t i = 0; i < h; ++i)
        rows[i] = samples + i * rowBytes;
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, &rows[info.output_scanline], 1);

    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(stream);
    std::free(rows);

    uint16_t* pixels = static_cast<uint16_t*>(std::calloc(w * h, sizeof(uint16_t)));
    if (!pixels) {
        std::free(samples);
        *failure = LoadFailure::NoMemory;
        return nullptr;
    }
    // RGB565 by truncation: no rounding, no dithering.
    const JSAMPLE* rgb = samples;
    for (size_t i = 0, n = w * h; i < n; ++i, rgb += 3)
        pixels[i] = static_cast<uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
    std::free(samples);
    if (width)
        *width = static_cast<int>(w);
    if (height)
        *height = static_cast<int>(h);
    return pixels;
}

// Where each picture goes and the size its readers rely on: the width is
// the row pitch they address with, the rows are how far down they read.
struct BankSlot {
    const char* name;
    int listPosition;  // index in ImageBankPictureList, or -1
    uint16_t** picture;
    int width;
    int rowsNeeded;
};

constexpr int BankSlots = 14;
constexpr int PictureListSize = 5;

const BankSlot Slots[BankSlots] = {
    {"image1.jpg", 0, nullptr, 640, 360},
    {"image2.jpg", 1, nullptr, 640, 360},
    {"image3.jpg", 2, nullptr, 640, 360},
    {"image4.jpg", 3, nullptr, 640, 360},
    {"image5.jpg", 4, nullptr, 640, 360},
    {"main.jpg", -1, &MainPicture, 320, 200},
    {"circles.jpg", -1, &CirclesPicture, 640, 480},
    {"orvanth.jpg", -1, &LogoPicture, 640, 466},
    {"amb_cow.jpg", -1, &CowPicture, 640, 420},
    {"scroller.jpg", -1, &ScrollerPicture, 2000, 100},
    {"image.jpg", -1, &PlainPicture, 640, 420},
    {"endlogo1.jpg", -1, &EndLogo1, 640, 360},
    {"endlogo2.jpg", -1, &EndLogo2, 640, 360},
    {"endlogo3.jpg", -1, &EndLogo3, 640, 360},
};

struct LoadedSize {
    int width;
    int height;
    LoadFailure failure;
};
LoadedSize loadedSizes[BankSlots];

uint16_t* slotPicture(const BankSlot& slot)
{
    if (slot.listPosition < 0)
        return *slot.picture;
    return ImageBankPictureList ? ImageBankPictureList[slot.listPosition] : nullptr;
}

const char LoadingScreenName[] = "fullwide.jpg";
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

uint16_t* loadImage(const char* name, int* width, int* height)
{
    LoadFailure failure;
    return decodeImage(name, width, height, &failure);
}

void loadImageBank()
{
    int width = 0;
    int height = 0;
    uint16_t* background = loadImage(LoadingScreenName, &width, &height);
    // Without a background of the screen's width and the band's rows the
    // loading screen goes without it rather than read outside the picture.
    if (background && width == ScreenWidth && height >= BandEndRow) {
        for (int i = BandFirstIndex; i < BandEndIndex; ++i)
            FrameBuffer[i] = background[i];
    } else if (background) {
        reportWrongSize(LoadingScreenName, width, height, ScreenWidth, BandEndRow);
    }
    sys::displayPresent();

    ImageBankPictureList = static_cast<uint16_t**>(std::calloc(PictureListSize, sizeof(uint16_t*)));
    for (int s = 0; s < BankSlots; ++s) {
        const BankSlot& slot = Slots[s];
        LoadedSize& size = loadedSizes[s];
        size.width = size.height = 0;
        uint16_t* picture = decodeImage(slot.name, &size.width, &size.height, &size.failure);
        if (slot.listPosition >= 0) {
            if (ImageBankPictureList) {
                ImageBankPictureList[slot.listPosition] = picture;
            } else {
                std::free(picture);
                size.failure = LoadFailure::NoMemory;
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
        const LoadedSize& size = loadedSizes[s];
        if (!slotPicture(slot)) {
            usable = false;
            switch (size.failure) {
            case LoadFailure::NotInArchive:
            case LoadFailure::TooLarge:
                break;  // loadImage has named it
            case LoadFailure::NoMemory:
                std::fprintf(stderr, "%s: out of memory\n", slot.name);
                break;
            case LoadFailure::NotRgb:
                std::fprintf(stderr, "%s is not a colour picture\n", slot.name);
                break;
            case LoadFailure::Undecodable:
            case LoadFailure::None:
                std::fprintf(stderr, "%s could not be decoded\n", slot.name);
                break;
            case LoadFailure::NotLoaded:
                std::fprintf(stderr, "%s was not loaded\n", slot.name);
                break;
            }
        } else if (size.width != slot.width || size.height < slot.rowsNeeded) {
            usable = false;
            reportWrongSize(slot.name, size.width, size.height, slot.width, slot.rowsNeeded);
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
        size = LoadedSize{0, 0, LoadFailure::NotLoaded};
}
