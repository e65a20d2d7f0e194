// ring_tube.h - ring-path tube scene.
#pragma once
#include <cstdint>

void ringTubeInit();
void ringTubeFrame();
void ringTubeRelease();
