// progress.h - the progress line of a long render, on standard error.
//
// Shows the frames of the clip done and expected, the scene being drawn,
// the speed as a multiple of real time (seconds of clip per second of work)
// and the time left at that speed. Passes run before the clip's start are
// not frames of it: the bar stays empty through them. Redrawn in place a few times a second on a terminal,
// as a plain line every few seconds otherwise.
#pragma once
#include <cstdint>

#include "tools/render/options.h"

void progressStart(uint64_t expectedFrames, const FrameRate& fps);
// Cheap enough to call every pass: it redraws only when it is time to.
void progressUpdate(uint64_t framesDone, const char* scene);
// The last state, and the line ended.
void progressFinish(uint64_t framesDone, const char* scene);
