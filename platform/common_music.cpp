// common_music.cpp - opening and rendering the song, position history, errors.
#include "platform/common_music.h"

#include <libopenmpt/libopenmpt.hpp>

#include <sstream>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {

std::mutex errorMutex;
int lastErrorCode = 0;
std::string lastErrorText;

}  // namespace

Song::~Song() = default;

void setMusicError(int code, const std::string& message)
{
    std::lock_guard<std::mutex> lock(errorMutex);
    lastErrorCode = code;
    lastErrorText = message;
}

void clearMusicError()
{
    setMusicError(MusicOk, std::string());
}

std::unique_ptr<Song> openSong(const char* fileName, std::string& error)
{
    std::vector<uint8_t> data;
    std::string reason;
    if (!sys::readDataFile(fileName, data, &reason)) {
        error = std::string(fileName) + ": " + reason;
        return nullptr;
    }
    auto song = std::make_unique<Song>();
    try {
        // libopenmpt's warnings stay out of the console; its exception text
        // is the message the driver prints.
        std::ostringstream log;
        song->module = std::make_unique<openmpt::module>(data, log);
        song->module->set_repeat_count(0);
        song->duration = song->module->get_duration_seconds();
    } catch (const std::exception& e) {
        error = std::string(fileName) + ": " + e.what();
        return nullptr;
    }
    return song;
}

size_t renderSong(Song& song, int16_t* interleaved, size_t frames, int rate)
{
    if (song.ended || !song.module)
        return 0;
    size_t done = 0;
    while (done < frames) {
        const size_t got = song.module->read_interleaved_stereo(rate, frames - done, interleaved + 2 * done);
        if (got == 0) {
            song.ended = true;
            break;
        }
        done += got;
    }
    return done;
}

SongPosition songPosition(Song& song)
{
    if (!song.module)
        return SongPosition{};
    if (song.module->get_position_seconds() >= song.duration)
        return song.last;
    const int order = song.module->get_current_order();
    const int row = song.module->get_current_row();
    song.last.order = order < 0 ? 0 : static_cast<uint32_t>(order);
    song.last.row = row < 0 ? 0 : static_cast<uint32_t>(row);
    return song.last;
}

double songDurationSeconds(const Song& song)
{
    return song.module ? song.module->get_duration_seconds() : 0.0;
}

int songOrderCount(const Song& song)
{
    return song.module ? song.module->get_num_orders() : 0;
}

void PositionHistory::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    count_ = 0;
    next_ = 0;
}

void PositionHistory::record(uint64_t sample, SongPosition position)
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[next_] = Entry{sample, position};
    next_ = (next_ + 1) % Size;
    if (count_ < Size)
        ++count_;
}

SongPosition PositionHistory::lookup(uint64_t sample) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0)
        return SongPosition{};
    // Walk from the newest record back to the first one that is not later
    // than the sample asked for.
    int index = (next_ - 1 + Size) % Size;
    for (int i = 0; i < count_; ++i) {
        if (entries_[index].sample <= sample)
            return entries_[index].position;
        if (i + 1 < count_)
            index = (index - 1 + Size) % Size;
    }
    return entries_[index].position;
}

}  // namespace platform

namespace sys {

int musicLastError()
{
    std::lock_guard<std::mutex> lock(platform::errorMutex);
    return platform::lastErrorCode;
}

const char* musicErrorMessage(int code)
{
    static thread_local std::string text;
    std::lock_guard<std::mutex> lock(platform::errorMutex);
    if (code == platform::MusicOk)
        text = "no error";
    else if (code == platform::lastErrorCode && !platform::lastErrorText.empty())
        text = platform::lastErrorText;
    else
        text = "sound system error";
    return text.c_str();
}

}  // namespace sys
