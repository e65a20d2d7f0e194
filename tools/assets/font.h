// font.h - the picture generator's own bitmap font and its lettering.
//
// Glyphs are 5x7 bitmaps (capitals, digits and a little punctuation),
// spaced by their own width. Lettering is drawn as a mask: the bitmap is
// smoothed by zero to two rounds of the EPX pixel-art doubling (diagonals
// become steps instead of stairs) and scaled by whole pixels, then painted
// with a vertical gradient, a bevel, an outline and a drop shadow. Every
// pixel the lettering covers can be marked as lettering in the canvas.
#pragma once
#include "tools/assets/canvas.h"

#include <string>

struct TextStyle {
    int scale = 4;   // final pixels per font pixel (a multiple of 2^smooth)
    int smooth = 0;  // EPX rounds, 0-2
    Rgb top = {255, 170, 60};
    Rgb bottom = {220, 80, 20};
    double bevel = 0.25;  // lighten upper edges, darken lower edges by this much
    int outline = 0;      // outline width in pixels, 0 for none
    Rgb outlineColour = {20, 20, 40};
    int shadowX = 0, shadowY = 0;
    Rgb shadowColour = {0, 0, 0};
    double shadowAlpha = 0.0;  // 0 for none
    int spacing = 1;           // font pixels between glyphs
    bool markLettering = false;
};

// Width and height in pixels of the lettering's glyphs (outline and shadow not counted).
int textWidth(const std::string& text, const TextStyle& style);
int textHeight(const TextStyle& style);
// Draws with the glyphs' top-left corner at (x, y).
void drawText(Canvas& c, int x, int y, const std::string& text, const TextStyle& style);
// Centred on column cx.
void drawTextCentred(Canvas& c, int cx, int y, const std::string& text, const TextStyle& style);
