// images.h - the ImageBank: every picture of the show, decoded once to RGB565.
//
// Images are plain arrays of RGB565 pixels, rows back to back, pixel (x, y)
// at y*width + x. The readers know the sizes; checkImageBank makes sure each
// slot has the size its readers need before the show starts.
#pragma once
#include <cstddef>
#include <cstdint>

extern uint16_t** ImageBankPictureList;  // five pictures, "image1.jpg" to "image5.jpg"
extern uint16_t* MainPicture;            // "main.jpg", 320x200
extern uint16_t* CirclesPicture;         // "circles.jpg", 640 wide, rows 240-479 read
extern uint16_t* LogoPicture;            // "orvanth.jpg", 640 wide, rows 411-465 read
extern uint16_t* CowPicture;             // "amb_cow.jpg", 640 wide, rows 0-419 read
extern uint16_t* ScrollerPicture;        // "scroller.jpg", 2000x100
extern uint16_t* PlainPicture;           // "image.jpg", 640 wide, rows 60-419 read
extern uint16_t* EndLogo1;               // "endlogo1.jpg", 640 wide, rows 0-359 read
extern uint16_t* EndLogo2;
extern uint16_t* EndLogo3;

// Every picture of the AssetArchive in the order loadImageBank decodes
// them: the loading screen, then the fourteen slots of the ImageBank. Each
// with the width its readers address rows with and the rows they read.
struct ArchivePicture {
    const char* name;
    int width;
    int rowsNeeded;
};
constexpr int ArchivePictureCount = 15;
extern const ArchivePicture ArchivePictures[ArchivePictureCount];

extern int32_t loadingBarLength;     // 16.16 fixed point
constexpr int32_t loadingBarStep = 1011126;  // 15.4286 pixels

// Decodes the entry called name of an archive held in memory to a new
// RGB565 array (free with free()), or null; "can't open" names an entry
// that is not there. Reports the decoded size through width and height when
// given (they are left alone when null is returned).
uint16_t* loadImage(const uint8_t* archive, size_t archiveSize, const char* name, int* width = nullptr,
                    int* height = nullptr);
// Reads "orvanth.dat" from the data directory (sys::readDataFile) and fills
// every slot, with the loading screen. A missing or damaged archive is
// reported in one line before the pictures it lacks.
void loadImageBank();
bool checkImageBank();    // every slot present with the size its readers need; reports what is not
void releaseImageBank();
