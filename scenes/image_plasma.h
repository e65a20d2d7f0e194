// image_plasma.h - image plasma scene: five pictures with a turning swirl.
#pragma once
#include <cstdint>

extern uint8_t* HalfSineTable;  // 256 entries, trunc(255*sin(pi*k/256)); read by the blue plasma

void imagePlasmaInit();
void imagePlasmaFrame(int selection);
void imagePlasmaRelease();
