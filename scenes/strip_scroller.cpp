// strip_scroller.cpp - strip scroller and end pictures. (not drawn yet).
#include "scenes/strip_scroller.h"

void circleTablesInit() {}
void stripScrollerFrame(int) {}
void endPictureFrame(int) {}
void checkerWindow() {}
void waitForRetrace() {}
