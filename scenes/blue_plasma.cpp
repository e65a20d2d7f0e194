// blue_plasma.cpp - blue plasma window with wave bars. (not drawn yet).
#include "scenes/blue_plasma.h"

void bluePlasmaInit() {}
void bluePlasmaFrame(int) {}
void waveBars() {}
void bluePlasmaRelease() {}
