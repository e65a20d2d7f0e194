// controls.h - watching the show like a video: pause, moves through the
// show, and what the display shows of where the show stands.
//
// Space pauses and resumes: music and picture stop together, and the sound
// goes on from the moment shown. The arrows go 5 s back and forward, Page
// Up and Page Down to the previous and next chapter (Page Up within a
// chapter's first 2 s to the one before), Home to the start, 0-9 to that
// tenth of the show. Every move rebuilds the moment exactly
// (driver/rebuild.h) and moves the song there. For 2 s after a move and all
// through a pause the display shows the time, the chapter and the progress
// line over the picture (sys::DisplayOverlay).
#pragma once
#include <cstdint>

// Before the first pass: nothing paused, nothing shown.
void controlsStart();
// True when the key was one of the controls' (and has done its work).
bool controlKey(int key);
bool showPaused();
// Milliseconds spent paused so far, the pause under way included.
uint32_t pausedMillis();
// Once per pass, before the present: tells the display what to show.
void controlsBeforePresent();

// The moves, for the keys and for a page's timeline.
void seekToPass(uint64_t pass);
void setShowPaused(bool paused);
// The pass of the continuous show whose moment is being heard now.
uint64_t currentPass();
