// image_plasma.h - image plasma scene: five pictures with a turning swirl.
//
// The opening section: one of the five pictures of ImageBankPictureList in
// screen rows 90-359, a 320x200 white-and-peach swirl at (300, 120) turning
// about its centre, and a keyed 255x36 strip of the picture drawn over it.
// The module also owns HalfSineTable, which the blue plasma reads.
#pragma once
#include <cstdint>

extern uint8_t* HalfSineTable;  // 256 entries, trunc(255*sin(pi*k/256)); read by the blue plasma

// Both plasmas repeat exactly every PlasmaCycle frames and never run at the
// same time, so they share one store of the frames they have worked out: per
// frame of the cycle, one value byte per pixel of the 320x200 window, which
// the plasma's own palette arithmetic turns into colours. Allocated (but not
// touched) by imagePlasmaInit, freed by imagePlasmaRelease. The store holds
// one user's frames at a time; a plasma that finds another user's there
// takes the store over and forgets what was recorded.
constexpr int PlasmaCycle = 128;
constexpr int PlasmaWindowPixels = 320 * 200;
enum PlasmaStoreUsers { PlasmaStoreNobody, PlasmaStoreImagePlasma, PlasmaStoreBluePlasma };

// The values of frame cycleFrame of user's cycle. workOut says whether the
// caller must work them out into the returned array (they then count as
// recorded); without a store it always must, into a scratch frame.
uint8_t* plasmaStoreFrame(int user, int cycleFrame, bool& workOut);

// Builds AngleTable, RadiusTable and HalfSineTable and allocates the plasma store
// (once; a second call rebuilds in place).
void imagePlasmaInit();
// One frame with picture `selection` (0-4) of ImageBankPictureList.
void imagePlasmaFrame(int selection);
// Frees the three tables and the plasma store.
void imagePlasmaRelease();

// ---- For tests ----------------------------------------------------------------
// The 320x200 window tables, indexed (y + 100)*320 + (x + 160); null before init.
const uint8_t* imagePlasmaAngleTable();
const uint8_t* imagePlasmaRadiusTable();
// Puts the scene back to its program-start state: both phases 0, no picture shown.
void imagePlasmaResetState();
