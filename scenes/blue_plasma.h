// blue_plasma.h - blue plasma window with wave bars.
#pragma once
#include <cstdint>

void bluePlasmaInit();
void bluePlasmaFrame(int visit);
void waveBars();
void bluePlasmaRelease();
