// circle.h - one-pixel circle outlines in the FrameBuffer.
#pragma once

// Midpoint circle outline about (cx, cy), radius in 1/256 pixel, no clipping:
// every pixel of the outline must lie on the screen.
void drawCircle(int cx, int cy, int radius, int colour);
