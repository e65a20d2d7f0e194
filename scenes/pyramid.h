// pyramid.h - fractal pyramid scene.
#pragma once
#include <cstdint>

void pyramidInit();
void pyramidFrame();
void pyramidRelease();
