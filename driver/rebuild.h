// rebuild.h - any moment of the show, drawn as a continuous show draws it.
//
// A scene's animation advances once per pass, and some frames build on the
// pixels the frame before left, so the frame at a moment depends on every
// pass before it. The reference is a continuous show on a fixed clock of
// passes (60 a second for the live show): pass n reads the song at moment
// n / rate, that is at sample floor(n * SongSampleRate / rate). Where the
// song stands at each pass is worked out once, without a sound
// (sys::musicPositionsAt), and from it where each chapter begins and which
// passes are clean points.
//
// A clean point is a pass from which the show's state is known without
// drawing any pass before it: every scene rewound to the show's start and
// moved on by the advances of the earlier passes of its own (the scene
// table's advance), the FrameBuffer as the start-up left it, then the pass's
// stretch entered (its background). That holds for pass 0; for the first
// pass of a stretch; and for any pass of a scene with an advance (its
// frames are drawn afresh over the background of its entry) - in each case
// only while no scene without an advance has run before the pass and runs
// again from it (its state comes only from drawing its frames). The tests
// check frames rebuilt from these points against the whole show's.
//
// Rebuilding the moment of pass n: from the latest clean point at or before
// n, every pass up to n - 1 is drawn without being shown (retrace waits
// held); the show's next pass, with the song at pass n's moment, then draws
// exactly the frame the continuous show draws there.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

constexpr uint64_t LivePassRate = 60;  // passes a second of the live show's reference clock

struct Chapter {
    const char* name;  // the scene's name in the scene table
    uint64_t firstPass;
};

// Works out the song's position at every pass of a continuous show at
// rateNumerator / rateDenominator passes a second, the chapters and the
// clean points, and keeps a copy of the FrameBuffer as the start-up left it
// (call it just before the first pass). False when the song cannot be
// looked into; a show without it cannot seek.
bool prepareRebuild(sys::MusicModule* module, uint64_t rateNumerator = LivePassRate, uint64_t rateDenominator = 1);
bool rebuildPrepared();
void forgetRebuild();

// Passes of the show: up to and including the one that reaches the
// timeline's end marker (or the last before the song ends).
uint64_t showPasses();
// The MusicPosition the song is at in that pass (order * 64 + row).
uint32_t passPosition(uint64_t pass);
// The song's moment of a pass, and the latest pass whose moment is at or before a moment.
uint64_t passSample(uint64_t pass);
uint64_t passAtSample(uint64_t sample);
// "m:ss" of a pass's moment (whole seconds, rounded down), and of the
// show's length (rounded to the nearest second).
std::string passClock(uint64_t pass);
std::string showLengthClock();

// The scenes in the order they first appear, each from its first pass.
const std::vector<Chapter>& showChapters();
// The chapter a pass belongs to (the last one begun by then).
size_t chapterOf(uint64_t pass);

bool isCleanPass(uint64_t pass);
uint64_t latestCleanPass(uint64_t pass);

// Leaves the scenes and the FrameBuffer as the continuous show leaves them
// after pass - 1 (the next dispatch of passPosition(pass) draws pass's
// frame), drawing from the latest clean point. progress, when given, is
// told the passes drawn so far out of those to draw, now and then.
// Returns the number of passes drawn.
using RebuildProgress = void (*)(uint64_t drawn, uint64_t toDraw);
uint64_t rebuildShowAt(uint64_t pass, RebuildProgress progress = nullptr);
