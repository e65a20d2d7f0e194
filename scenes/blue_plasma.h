// blue_plasma.h - blue plasma window with wave bars.
//
// A white letterbox band, a black-framed 320x200 three-centre plasma at
// (80, 140) and fifteen two-colour bars at (480, 280) split by a travelling
// sine wave. The background is drawn again whenever the argument changes.
// Reads HalfSineTable of the image plasma, which must be built first.
#pragma once
#include <cstdint>

// Builds PlasmaAngleTable, PlasmaInvRadiusTable and the window-sized sums of
// their three sub-windows (a second call rebuilds in place).
void bluePlasmaInit();
// One frame; `visit` (1-3) only decides whether the background is redrawn.
void bluePlasmaFrame(int visit);
// The fifteen bars at the current barPhase, which then advances.
void waveBars();
// Frees the tables.
void bluePlasmaRelease();

// ---- For tests ----------------------------------------------------------------
// The 640x400 tables, indexed (y + 200)*640 + (x + 320); null before init.
const uint8_t* plasmaAngleTable();
const uint8_t* plasmaInvRadiusTable();
// Back to the program-start state: phases, barPhase and the last argument
// all 0.
void bluePlasmaResetForTests();
// Paints a frame's window values (0-191, one per pixel) through the plasma's
// palette, in the form that draws.
void bluePlasmaPaint(const uint8_t* values);
