// demo.h - the show's spine: start-up, main loop and shut-down.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// The music module, a data file (sys::readDataFile) beside the AssetArchive.
inline constexpr char SongFileName[] = "(velkora.xm";

extern int32_t QuitFlag;  // moves once from 0 to 1: Esc, the timeline's end, or the song's end
extern sys::MusicModule* MusicModule;

// What set QuitFlag. None while the show runs (and once QuitFlag is cleared
// by hand, as the passes fuzzer does).
enum class ShowEnding { None, Esc, EndMarker, SongEnded, Request };
// Sets QuitFlag, recording why, unless it is set already: the first reason
// of a pass is the one that stands.
void endShow(ShowEnding reason);
ShowEnding showEnding();
// For a program that runs the show itself (the offline renderer): the main
// loop ends after the pass under way, as it does after Esc, without a key.
void requestShowEnd();
// For a program that runs the show on a clock of its own (the offline
// renderer): the show starts at that pass of a continuous show at
// rateNumerator / rateDenominator passes a second, its state rebuilt
// (driver/rebuild.h, progress told as it goes) and the song moved there
// before the first pass. Without it the show starts at its beginning on the
// live clock.
void startShowAt(uint64_t pass, uint64_t rateNumerator, uint64_t rateDenominator,
                 void (*progress)(uint64_t drawn, uint64_t toDraw));

// The whole program: returns the exit status (0 normal, 1 sound
// configuration cancelled, 2 pictures unusable, 3 no display:
// sys::NoDisplayStatus); sound failures exit 255.
int demoMain(int argc, char** argv);

bool openDisplay();
// The scenes' set-ups in the order of the scene table, once the ImageBank
// is loaded, and their releases in the same order after the display is
// closed.
void initScenes();
void releaseScenes();
void closeDisplay();
[[noreturn]] void fatalSoundError();
void printWithDots(const char* text, int count);

// Frame rate of the closing line: frameCount / (elapsed * 0.001f), 0 when no time passed.
double frameRate(uint32_t frameCount, uint32_t elapsedMs);
