// sphere_tube.h - sphere-path tube scene with the orbiting circles panel.
#pragma once
#include <cstdint>

void sphereTubeInit();
void sphereTubeFrame();
void sphereTubeRelease();
