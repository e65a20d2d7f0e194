// images.cpp - the ImageBank (not written yet).
#include "driver/images.h"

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

uint16_t* loadImage(const char*, int*, int*) { return nullptr; }
void loadImageBank() {}
bool checkImageBank() { return true; }
void releaseImageBank() {}
