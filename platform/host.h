// host.h - what the SDL layer leaves to the program around it.
//
// At every present the display asks its host whether the frame is to be
// shown, and hands it over afterwards. On a desktop every frame is shown and
// nothing else happens (a vsynced renderer has already waited). In a web
// page the host gives the browser its turn until the next animation frame,
// which paces the show to the display; the page's check mode takes each
// frame's checksum and shows only some of them. Each build links one host:
// sdl_system.cpp on a desktop, web_system.cpp in the page, web_check.cpp in
// the check.
//
// The sound output asks it how large a device buffer to take and how late
// the device's sound reaches the ear beyond that buffer. A desktop mixes on
// SDL's audio thread and keeps the buffer small; a page mixes on its only
// thread between frames and takes a larger one, and its audio context
// reports its own latency.
#pragma once
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// The whole-number scale of a window, or 0 to fit it to the screen's usable
// area. A page keeps its canvas at the picture's own size and enlarges it
// itself, pixel for pixel.
int hostWindowScale();

// Whether the display draws where the show stands (sys::DisplayOverlay)
// over the picture: a desktop does; a page shows its own timeline.
bool hostDrawsOverlay();
// Told where the show stands whenever that changes (a page updates its
// timeline from it).
void hostShowState(const sys::DisplayOverlay& state);
// A move to a moment of the show, as the next key (sys::KeyMoveTo).
void pushMoveTo(uint64_t millis);

// Asked at every present: false when this frame need not reach the screen
// (the check mode shows a few frames a second and the last). The present
// then skips the upload; hostFramePresented is called all the same.
bool hostShowsFrame();

// Called after every present with the 640x480 pixels just shown. True when
// a retrace wait has nothing left to wait for: the host returned at the
// display's next refresh, or its frames are not shown at a display's pace.
bool hostFramePresented(const uint16_t* frame);

// Frames of 48 kHz stereo in each buffer the sound device is asked for.
int hostAudioBufferFrames();
// Seconds from a buffer's start on the device to the ear, beyond the
// buffers themselves (0 where nobody says).
double hostAudioOutputLatency();

}  // namespace platform
