// strip_scroller.h - strip scroller: a 2000-pixel strip behind a picture.
//
// A white letterbox band with MainPicture (320x200) at the right; across
// the left three quarters, in a 100-row band, the strip (ScrollerPicture)
// moves 3 pixels per shown frame and shows through the white pixels of the
// picture's left half. The strip's position carries over from one visit to
// the next; once its end has passed, nothing moves.
#pragma once

// One frame; `visit` (1-3) only decides whether the background is redrawn.
void stripScrollerFrame(int visit);

// ---- For tests ----------------------------------------------------------------
// The strip column at the band's left edge.
int stripScrollPosition();
// Back to the program-start state: position -550, no argument seen.
void stripScrollerResetForTests();
// The strip at a position, with the last argument seen.
void stripScrollerSetForTests(int scrollPosition, int lastArgument);
