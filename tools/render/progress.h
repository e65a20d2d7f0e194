// progress.h - the progress line of a long render, on standard error.
//
// Shows passes done and expected, the scene being drawn, the speed as a
// multiple of real time (seconds of show per second of work) and the time
// left at that speed. Redrawn in place a few times a second on a terminal,
// as a plain line every few seconds otherwise.
#pragma once
#include <cstdint>

#include "tools/render/options.h"

void progressStart(uint64_t expectedPasses, const FrameRate& fps);
// Cheap enough to call every pass: it redraws only when it is time to.
void progressUpdate(uint64_t passesDone, const char* scene);
// The last state, and the line ended.
void progressFinish(uint64_t passesDone, const char* scene);
