// common_music.h - the song itself, shared by the real and the headless player.
//
// A Song is an XM module opened with libopenmpt and rendered to 16-bit
// stereo at a fixed rate, played once (no repeat). PositionHistory maps a
// running sample count to the song position that was being mixed there, so
// that a reader on another thread can ask which row is being heard.
// The error state behind sys::musicLastError lives here too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/platform.h"

namespace openmpt { class module; }

namespace platform {

struct SongPosition {
    uint32_t order = 0;
    uint32_t row = 0;
};

struct Song {
    std::unique_ptr<openmpt::module> module;
    bool ended = false;
    double duration = 0.0;
    SongPosition last;  // held through the fade-out after the last row
    ~Song();
};

// Reads the data file (sys::readDataFile) and opens it as a module; on
// failure error holds the file's name, then the system's text for a read
// error or, for a bad module, where the file was found and what is wrong
// with it: not an XM module, cut short, or libopenmpt's own reason. An XM
// module cut short that libopenmpt still plays is opened, and, unless warn
// is false, a line on standard error says what it lacks.
std::unique_ptr<Song> openSong(const char* fileName, std::string& error, bool warn = true);
// Renders up to frames stereo frames (interleaved) and returns the number
// rendered; fewer (0) once the song is over, which also sets ended.
size_t renderSong(Song& song, int16_t* interleaved, size_t frames, int rate = sys::SongSampleRate);
// The position being mixed. Past the song's last row libopenmpt goes on
// mixing a short fade-out and reports order 0 again; the last row is held.
SongPosition songPosition(Song& song);
double songDurationSeconds(const Song& song);
// Where the song file plays at each of the moments (samples at
// sys::SongSampleRate, ascending): the position libopenmpt reports once it
// has mixed up to and including that sample. The file is opened again and
// mixed with every channel muted, in one voice, without interpolation:
// none of that changes when a row begins, and it mixes in a small fraction
// of the time. False, with the reason, when the file cannot be read.
// On failure the player's error is set (setMusicError), naming the file.
bool songPositionsAt(const std::string& fileName, const uint64_t* samples, size_t count,
                     sys::PlayStatus* positions);
// The playing song moved to a moment: libopenmpt's seek to the row that
// holds it, then the rest of the row up to the moment mixed and dropped.
void seekSong(Song& song, uint64_t sample);
int songOrderCount(const Song& song);

// Ring of (first sample, position) records written by the mixing thread.
class PositionHistory {
public:
    void reset();
    void record(uint64_t sample, SongPosition position);
    // Position in force at the given sample: the newest record not after it
    // (the oldest one kept when the sample is older still).
    SongPosition lookup(uint64_t sample) const;

private:
    static constexpr int Size = 512;
    struct Entry { uint64_t sample; SongPosition position; };
    mutable std::mutex mutex_;
    Entry entries_[Size] = {};
    int count_ = 0;
    int next_ = 0;
};

// Error codes of the player; 0 means no error recorded.
enum MusicError : int {
    MusicOk = 0,
    MusicErrorLoad = 1,
    MusicErrorDevice = 2,
    MusicErrorState = 3,
    MusicErrorConfig = 4,
};
void setMusicError(int code, const std::string& message);
void clearMusicError();

}  // namespace platform
