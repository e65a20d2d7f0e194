// sphere_tube.h - sphere-path tube scene with the orbiting circles panel.
#pragma once

void sphereTubeInit();
// The timeline enters the scene: the letterbox band white.
void sphereTubeEnter();
void sphereTubeFrame();
// What a frame changes besides the pixels: the orbits, sweepPhase, the rotation.
void sphereTubeAdvance();
// Back to the show's start: orbit angles 0, sweepPhase 0, no rotation.
void sphereTubeRewind();
void sphereTubeRelease();

// The right-hand panel: picture quarter, circle clusters, tinted box, title strip.
void drawCirclesOverlay();
// The six circle outlines at the current orbit angles.
void drawCircleClusters();
// The orbit angles one frame on.
void advanceCircleClusters();

struct CircleCentres {
    int x1, y1;  // first cluster, orbiting the fixed point (518, 388)
    int x2, y2;  // second cluster, orbiting the first
};
// Where the clusters stand for the given orbit angles (radians).
CircleCentres circleClusterCentres(float angle1, float angle2);
