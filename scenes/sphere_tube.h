// sphere_tube.h - sphere-path tube scene with the orbiting circles panel.
#pragma once

void sphereTubeInit();
void sphereTubeFrame();
void sphereTubeRelease();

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

// ---- For tests ----------------------------------------------------------------
// Back to the program-start state: the band not yet painted, both orbit
// angles 0 (the rotation and sweepPhase are sphereTubeInit's).
void sphereTubeResetForTests();
