// sphere_tube.cpp - sphere-path tube scene with the orbiting circles panel. (not drawn yet).
#include "scenes/sphere_tube.h"

void sphereTubeInit() {}
void sphereTubeFrame() {}
void sphereTubeRelease() {}
