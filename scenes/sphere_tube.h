// sphere_tube.h - sphere-path tube scene with the orbiting circles panel.
#pragma once
#include <cstdint>

void sphereTubeInit();
void sphereTubeFrame();
void sphereTubeRelease();
// Tests only: the band flag and the orbit angles back to their program-start
// values, so that a test can run the scene's frames whatever ran before it.
void sphereTubeResetForTests();

// The right-hand panel: picture quarter, circle clusters, tinted box, title strip.
void drawCirclesOverlay();
// The six circle outlines at the current orbit angles; then advances them.
void drawCircleClusters();

struct CircleCentres {
    int x1, y1;  // first cluster, orbiting the fixed point (518, 388)
    int x2, y2;  // second cluster, orbiting the first
};
// Where the clusters stand for the given orbit angles (radians).
CircleCentres circleClusterCentres(float angle1, float angle2);
