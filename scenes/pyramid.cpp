// pyramid.cpp - fractal pyramid scene. (not drawn yet).
#include "scenes/pyramid.h"

void pyramidInit() {}
void pyramidFrame() {}
void pyramidRelease() {}
