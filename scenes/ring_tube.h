// ring_tube.h - ring-path tube scene.
#pragma once

void ringTubeInit();
// One frame, its picture in the whole letterbox band.
void ringTubeFrame();
// What a frame changes besides the pixels: sweepPhase, the breath, the rotation.
void ringTubeAdvance();
// Back to the show's start: sweepPhase and the breath 0, no rotation.
void ringTubeRewind();
void ringTubeRelease();
