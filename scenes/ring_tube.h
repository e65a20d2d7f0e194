// ring_tube.h - ring-path tube scene.
#pragma once
#include <cstdint>

void ringTubeInit();
void ringTubeFrame();
void ringTubeRelease();
// Tests only: the picture flag back to its program-start value, so that a
// test can run the scene's frames whatever ran before it in the process.
void ringTubeResetForTests();
