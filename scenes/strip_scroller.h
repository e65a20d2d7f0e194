// strip_scroller.h - strip scroller and end pictures.
#pragma once
#include <cstdint>

void circleTablesInit();
void stripScrollerFrame(int visit);
void endPictureFrame(int picture);
void checkerWindow();
void waitForRetrace();
