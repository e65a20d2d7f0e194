// blue_plasma.h - blue plasma window with wave bars.
//
// A white letterbox band, a black-framed 320x200 three-centre plasma at
// (80, 140) and fifteen two-colour bars at (480, 280) split by a travelling
// sine wave. The background is drawn whenever the timeline enters one of
// the scene's stretches.
// Reads HalfSineTable of the image plasma, which must be built first.
#pragma once
#include <cstdint>

// Builds PlasmaAngleTable, PlasmaInvRadiusTable and the window-sized sums of
// their three sub-windows (a second call rebuilds in place).
void bluePlasmaInit();
// The timeline enters a stretch: the white band and the window's black frame.
void bluePlasmaEnter();
// One frame: the plasma and the bars.
void bluePlasmaFrame();
// What a frame changes besides the pixels: the plasma's phases and barPhase.
void bluePlasmaAdvance();
// Back to the show's start: every phase 0.
void bluePlasmaRewind();
// The fifteen bars at the current barPhase, which then advances.
void waveBars();
// Frees the tables.
void bluePlasmaRelease();

// ---- For tests ----------------------------------------------------------------
// The 640x400 tables, indexed (y + 200)*640 + (x + 320); null before init.
const uint8_t* plasmaAngleTable();
const uint8_t* plasmaInvRadiusTable();
// Paints a frame's window values (0-191, one per pixel) through the plasma's
// palette, in the form that draws.
void bluePlasmaPaint(const uint8_t* values);
