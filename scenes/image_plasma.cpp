// image_plasma.cpp - image plasma scene: five pictures with a turning swirl. (not drawn yet).
#include "scenes/image_plasma.h"

uint8_t* HalfSineTable = nullptr;
void imagePlasmaInit() {}
void imagePlasmaFrame(int) {}
void imagePlasmaRelease() {}
