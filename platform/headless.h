// headless.h - controls of the headless platform.
//
// The headless twin keeps the display's pixels in memory and counts presents,
// takes its keys from a script, never pauses, and takes the song position
// either from a source the caller supplies (a list of positions) or from the
// song itself rendered offline, one stretch of samples at a time, by the
// caller. Console and standard output go to chosen streams (or nowhere).
// Data files come from the data directory, or from bytes the caller hands over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace headless {

// Display.
void setPresentHook(std::function<void(const uint16_t* frame)> hook);
int presentCount();
// What the driver last asked the display to show over the picture.
const sys::DisplayOverlay& displayOverlay();
void setDisplayFails(bool fails);  // displayOpen then returns null

// Keyboard: codes handed out in order, one per readKey.
void queueKey(int code);
// A move to a moment (milliseconds of the show), as a page's timeline sends it.
void queueMoveTo(uint64_t millis);

// Music player. Without the song clock, play status comes from the source
// (false from the source counts as a failed status call) and loading a
// module reads no file.
void setStatusSource(std::function<bool(sys::PlayStatus& status)> source);
void setSongEnded(bool ended);
// Sees every play status handed to the driver (from either source), just
// before musicGetPlayStatus returns it: one call at the start of each pass.
void setStatusObserver(std::function<void(const sys::PlayStatus& status)> observer);
// With the song clock, loading reads and parses the module file, play
// status is the song's position at the current render point, and the caller
// advances the song with renderSongAudio.
void useSongClock(bool enabled);
size_t renderSongAudio(int16_t* interleavedStereo, size_t frames);  // at sys::SongSampleRate
double songDuration();
// The module file read on its own, nothing played: its length in seconds
// and the seconds from its start to its first arrival at that order and
// row (negative when it never gets there). False, with the reason, when the
// file cannot be read as a module.
bool probeSongFile(const char* fileName, uint32_t order, uint32_t row, double& duration, double& timeOfRow,
                   std::string& error);

// Data files: readDataFile gives these bytes for the name instead of reading
// the data directory, until the files handed over are cleared.
void setDataFile(const char* name, std::vector<uint8_t> bytes);
void clearDataFiles();

// Console (direct console writes) and standard output; null drops the text.
void setConsoleStream(FILE* stream);
void setStandardOutputStream(FILE* stream);

}  // namespace headless
