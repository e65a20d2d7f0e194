// strip_scroller.h - strip scroller: a 2000-pixel strip behind a picture.
//
// A white letterbox band with MainPicture (320x200) at the right; across
// the left three quarters, in a 100-row band, the strip (ScrollerPicture)
// moves 3 pixels per shown frame and shows through the white pixels of the
// picture's left half. The strip's position carries over from one visit to
// the next; once its end has passed, nothing moves.
#pragma once

// The timeline enters a stretch: the white band and the picture.
void stripScrollerEnter();
// One frame: the strip 3 pixels on. Pixels the strip leaves stay from the
// frame before.
void stripScrollerFrame();
// Back to the show's start: position -550.
void stripScrollerRewind();

// ---- For tests ----------------------------------------------------------------
// The strip column at the band's left edge.
int stripScrollPosition();
// The strip at a position.
void stripScrollerSetForTests(int scrollPosition);
