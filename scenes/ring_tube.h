// ring_tube.h - ring-path tube scene.
#pragma once

void ringTubeInit();
void ringTubeFrame();
void ringTubeRelease();

// ---- For tests ----------------------------------------------------------------
// Back to the program-start state: breathPhase 0 (the rotation and
// sweepPhase are ringTubeInit's).
void ringTubeResetForTests();
