// image_plasma.h - image plasma scene: five pictures with a turning swirl.
//
// The opening section: one of the five pictures of ImageBankPictureList in
// screen rows 90-359, a 320x200 white-and-peach swirl at (300, 120) turning
// about its centre, and a keyed 255x36 strip of the picture drawn over it.
// The module also owns HalfSineTable, which the blue plasma reads.
#pragma once
#include <cstdint>

extern uint8_t* HalfSineTable;  // 256 entries, trunc(255*sin(pi*k/256)); read by the blue plasma

// Builds AngleTable, RadiusTable and HalfSineTable and allocates the plasma store
// (once; a second call rebuilds in place).
void imagePlasmaInit();
// The timeline enters a stretch: picture `selection` (0-4) of
// ImageBankPictureList in rows 90-359.
void imagePlasmaEnter(int selection);
// One frame over that picture: the swirl and the picture's keyed strip.
void imagePlasmaFrame(int selection);
// What a frame changes besides the pixels: the swirl's two phases.
void imagePlasmaAdvance();
// Back to the show's start: both phases 0.
void imagePlasmaRewind();
// Frees the three tables and the plasma store.
void imagePlasmaRelease();

// ---- For tests ----------------------------------------------------------------
// The 320x200 window tables, indexed (y + 100)*320 + (x + 160); null before init.
const uint8_t* imagePlasmaAngleTable();
const uint8_t* imagePlasmaRadiusTable();
// Paints a frame's window values (0-191, one per pixel) through the swirl's
// palette, in the form that draws.
void imagePlasmaPaint(const uint8_t* values);
