// end_pictures.h - end pictures: three pictures with a circling checkerboard.
//
// Near the end of the show the letterbox band shows one of the three end
// pictures (EndLogo1..3), chosen by the timeline's argument, and a 110x90
// white-and-orange checkerboard window inside it travels around a circle,
// one step per shown frame. The squares come from the signs of two circle
// tables built once at start-up.
#pragma once

// Fills CircleSinTable and CircleCosTable (60*sin and 60*cos of n*pi/20).
void circleTablesInit();
// The timeline enters a stretch: `picture` (1-3) selects EndLogo1..3 for the band.
void endPictureEnter(int picture);
// One frame: the checkerboard one step on.
void endPictureFrame();
// Back to the show's start: checkerboard step 0.
void endPicturesRewind();
// The checkerboard window at the next step of its circle.
void checkerWindow();

// ---- For tests ----------------------------------------------------------------
// The 4096-entry circle tables.
const float* circleSinTable();
const float* circleCosTable();
// The checkerboard's circle step (0-40).
void endPicturesSetForTests(int checkerStep);
