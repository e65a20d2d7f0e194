// circle.cpp - one-pixel circle outlines.
//
// The classic midpoint circle with every term times 256, so that the
// fraction of the radius moves the decisions: radii a fraction of a pixel
// apart give different outlines. Eight writes per step, one per octant.
#include "render/circle.h"

#include "render/framebuffer.h"

void drawCircle(int cx, int cy, int radius, int colour)
{
    const uint16_t c = static_cast<uint16_t>(colour);
    uint16_t* centre = FrameBuffer + cy * ScreenWidth + cx;
    const int r = radius >> 8;
    int d = 256 - radius;
    int incE = 768;
    int incSE = 1280 - 2 * radius;
    centre[r * ScreenWidth] = c;
    centre[-r * ScreenWidth] = c;
    centre[r] = c;
    centre[-r] = c;
    int x = 0;
    int y = r;
    if (r <= 0)
        return;
    do {
        if (d < 0) {
            d += incE;
            incE += 512;
            incSE += 512;
        } else {
            d += incSE;
            incE += 512;
            incSE += 1024;
            --y;
        }
        ++x;
        const int xRow = x * ScreenWidth;
        const int yRow = y * ScreenWidth;
        centre[yRow + x] = c;
        centre[yRow - x] = c;
        centre[-yRow + x] = c;
        centre[-yRow - x] = c;
        centre[xRow + y] = c;
        centre[xRow - y] = c;
        centre[-xRow + y] = c;
        centre[-xRow - y] = c;
    } while (x < y);
}
