// strip_scroller.h - strip scroller and end pictures.
//
// Two small scenes that wait for the display's refresh once per frame: a
// 2000-pixel strip (ScrollerPicture) moving 3 pixels a frame behind the left
// half of MainPicture, and the three end pictures (EndLogo1..3) with a
// checkerboard window circling inside them.
#pragma once
#include <cstdint>

// Fills CircleSinTable and CircleCosTable (60*sin and 60*cos of n*pi/20).
void circleTablesInit();
// One scroller frame; `visit` (1-3) only decides whether the background is redrawn.
void stripScrollerFrame(int visit);
// One end-picture frame; `picture` (1-3) selects EndLogo1..3.
void endPictureFrame(int picture);
// The checkerboard window at the next step of its circle.
void checkerWindow();
// Returns at the start of the display's next refresh.
void waitForRetrace();

// ---- For tests ----------------------------------------------------------------
// The 4096-entry circle tables.
const float* circleSinTable();
const float* circleCosTable();
// Scroller state: the strip column at the band's left edge and the last argument.
int stripScrollPosition();
void stripScrollerSetState(int scrollPosition, int lastArgument);
// End-picture state: the checkerboard's circle step (0-40) and the last argument.
void endPicturesSetState(int checkerStep, unsigned lastArgument);
