// headless_platform.cpp - the machine without a screen, a keyboard or a sound card.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include <libopenmpt/libopenmpt.hpp>

#include "platform/common_music.h"
#include "platform/common_system.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

std::function<void(const uint16_t*)> presentHook;
int presents = 0;
bool displayFails = false;
// Owned here: displayOpen allocates it and displayClose frees it and sets it to null, so null
// means no display is open.
uint16_t* displayMemory = nullptr;

std::deque<int> keys;
// One target for each queueMoveTo, in the same order as the KeyMoveTo codes in keys; readKey takes
// both out together.
std::deque<uint64_t> moveTargets;
uint64_t moveTarget = 0;
sys::DisplayOverlay overlay;

std::function<bool(sys::PlayStatus&)> statusSource;
std::function<void(const sys::PlayStatus&)> statusObserver;
bool songEnded = false;
bool songClock = false;
std::unique_ptr<platform::Song> song;
bool playing = false;
// With the song clock, the first sample of the moment a status read stands
// for is mixed ahead: libopenmpt enters a row only when it mixes that row's
// first sample, so a read exactly on a row's boundary would otherwise still
// see the row before. renderSongAudio hands the sample out first.
int16_t aheadSample[2];
bool sampleAhead = false;
// The sample mixed ahead is not counted until renderSongAudio hands it out, so a status read does
// not move this clock.
uint64_t songSample = 0;  // the moment of the song clock: samples handed out
bool songPaused = false;
// Kept because musicPositionsAt works from the file's name, not from the playing song.
std::string songFileName;

struct DummyModule {};
// Stands in for a module when no file is read: its address is not null, so musicPlayModule accepts
// it.
DummyModule dummyModule;

}  // namespace

namespace headless {

void setPresentHook(std::function<void(const uint16_t*)> hook) { presentHook = std::move(hook); }
int presentCount() { return presents; }
// A reference to the live overlay: a later displaySetOverlay changes what the caller sees through
// it.
const sys::DisplayOverlay& displayOverlay() { return overlay; }
void setDisplayFails(bool fails) { displayFails = fails; }
void queueKey(int code) { keys.push_back(code); }
void queueMoveTo(uint64_t millis)
{
    keys.push_back(sys::KeyMoveTo);
    moveTargets.push_back(millis);
}
void setStatusSource(std::function<bool(sys::PlayStatus&)> source) { statusSource = std::move(source); }
void setSongEnded(bool ended) { songEnded = ended; }
void setStatusObserver(std::function<void(const sys::PlayStatus&)> observer) { statusObserver = std::move(observer); }
void useSongClock(bool enabled) { songClock = enabled; }

// Fills all the frames asked for, padding with silence, but returns and counts only those that
// came from the song. With 800 frames wanted, a sample ahead and 500 more from the song, got is
// 501, songSample grows by 501 and the last 299 frames are zero.
size_t renderSongAudio(int16_t* interleavedStereo, size_t frames)
{
    if (!song || !playing || songPaused) {
        std::memset(interleavedStereo, 0, frames * 2 * sizeof(int16_t));
        return 0;
    }
    size_t got = 0;
    if (frames > 0 && sampleAhead) {
        interleavedStereo[0] = aheadSample[0];
        interleavedStereo[1] = aheadSample[1];
        sampleAhead = false;
        got = 1;
    }
    // Frames are stereo pairs, so the offset is doubled: after the sample ahead, mixing starts at
    // index 2 and asks for one frame less.
    got += platform::renderSong(*song, interleavedStereo + 2 * got, frames - got);
    songSample += got;
    if (got < frames)
        std::memset(interleavedStereo + 2 * got, 0, (frames - got) * 2 * sizeof(int16_t));
    return got;
}

double songDuration() { return song ? platform::songDurationSeconds(*song) : 0.0; }

bool probeSongFile(const char* fileName, uint32_t order, uint32_t row, double& duration, double& timeOfRow,
                   std::string& error)
{
    // The song is opened again to be played: a damaged one is reported then.
    const std::unique_ptr<platform::Song> probe = platform::openSong(fileName, error, false);
    if (!probe)
        return false;
    duration = platform::songDurationSeconds(*probe);
    // libopenmpt answers an order out of range with the current position, which would look like a
    // real time, so the order is checked first: in a song of 20 orders, order 20 gives -1.
    timeOfRow = order < static_cast<uint32_t>(platform::songOrderCount(*probe))
                    ? probe->module->set_position_order_row(static_cast<int32_t>(order), static_cast<int32_t>(row))
                    : -1.0;
    return true;
}
void setDataFile(const char* name, std::vector<uint8_t> bytes) { platform::handOverDataFile(name, std::move(bytes)); }
void clearDataFiles() { platform::clearHandedOverDataFiles(); }

void setConsoleStream(FILE* stream) { platform::setConsoleStream(stream); }
void setStandardOutputStream(FILE* stream) { platform::setOutputStream(stream); }

}  // namespace headless

namespace sys {

MusicModule* musicLoadModule(const char* fileName)
{
    if (!songClock)
        return reinterpret_cast<MusicModule*>(&dummyModule);
    std::string error;
    song = platform::openSong(fileName, error);
    if (!song) {
        platform::setMusicError(platform::MusicErrorLoad, error);
        return nullptr;
    }
    songFileName = fileName;
    songSample = 0;
    songPaused = false;
    // The song variable keeps ownership; the handle is valid only until the next load or
    // musicFreeModule.
    return reinterpret_cast<MusicModule*>(song.get());
}

bool musicPlayModule(MusicModule* module, int)
{
    if (!module) {
        platform::setMusicError(platform::MusicErrorState, "no module to play");
        return false;
    }
    playing = true;
    return true;
}

bool musicGetPlayStatus(PlayStatus* status)
{
    *status = PlayStatus{};
    if (songClock) {
        if (song && playing) {
            // Mixes at most one sample ahead: a second read before renderSongAudio finds
            // sampleAhead set and reports the same row. While paused nothing is mixed, so the song
            // does not creep forward.
            if (!sampleAhead && !songPaused)
                sampleAhead = platform::renderSong(*song, aheadSample, 1) == 1;
            const platform::SongPosition p = platform::songPosition(*song);
            status->order = p.order;
            status->row = p.row;
        }
    } else if (statusSource && !statusSource(*status)) {
        platform::setMusicError(platform::MusicErrorState, "play status unavailable");
        return false;
    }
    // A failed source has already returned, so the observer sees only statuses the driver gets,
    // including the all-zero one when nothing plays.
    if (statusObserver)
        statusObserver(*status);
    return true;
}

bool musicSongEnded()
{
    if (songClock)
        return song && song->ended;
    return songEnded;
}

bool musicStopModule(MusicModule*)
{
    // The song stays loaded at its place; renderSongAudio gives silence until musicPlayModule is
    // called again.
    playing = false;
    return true;
}

bool musicFreeModule(MusicModule*)
{
    song.reset();
    // The sample ahead came from the freed song and must not open the next one.
    sampleAhead = false;
    return true;
}

bool musicPositionsAt(MusicModule* module, const uint64_t* samples, size_t count, PlayStatus* positions)
{
    if (!songClock || !song || reinterpret_cast<platform::Song*>(module) != song.get()) {
        platform::setMusicError(platform::MusicErrorState, "no song to look into");
        return false;
    }
    return platform::songPositionsAt(songFileName, samples, count, positions);
}

uint64_t musicPlaySample() { return songSample; }

bool musicSeek(uint64_t sample)
{
    if (!song) {
        platform::setMusicError(platform::MusicErrorState, "no song to move");
        return false;
    }
    platform::seekSong(*song, sample);
    songSample = sample;
    // A sample mixed before the move belongs to the old place; kept, it would sound first at the
    // new one and put the count one sample off.
    sampleAhead = false;
    return true;
}

// The song clock stands still while paused: the caller's audio is silence.
bool musicPause(bool paused)
{
    songPaused = paused;
    return true;
}

uint16_t* displayOpen()
{
    if (displayFails)
        return nullptr;
    // Zeroed memory, so the picture starts out black.
    displayMemory = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(DisplayWidth) * DisplayHeight, sizeof(uint16_t)));
    return displayMemory;
}

std::string displayOpenFailure()
{
    return std::string();  // a failure asked for has no cause to tell
}

void displayPresent()
{
    // Counted even when no hook is set or no display is open.
    ++presents;
    // The hook gets the display memory itself, not a copy; a frame to be kept must be copied
    // before the driver draws on.
    if (presentHook && displayMemory)
        presentHook(displayMemory);
}

void displayClose()
{
    std::free(displayMemory);
    displayMemory = nullptr;
}

void displayWaitRetrace() {}

void displaySetOverlay(const DisplayOverlay& given) { overlay = given; }

bool keyWaiting() { return !keys.empty(); }

int readKey()
{
    if (keys.empty())
        return 0;
    const int k = keys.front();
    keys.pop_front();
    // A KeyMoveTo queued by queueKey brings no target; with none waiting, the last moveTarget
    // stands.
    if (k == KeyMoveTo && !moveTargets.empty()) {
        moveTarget = moveTargets.front();
        moveTargets.pop_front();
    }
    return k;
}

uint64_t keyMoveToMillis() { return moveTarget; }

// Returns at once, so waits in the driver take no real time here.
void pauseMillis(int) {}

// Nobody types on the headless machine.
bool inputIsTerminal() { return false; }

}  // namespace sys
