// common_music.cpp - opening and rendering the song, position history, errors.
#include "platform/common_music.h"

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {

std::mutex errorMutex;
int lastErrorCode = 0;
std::string lastErrorText;

uint32_t littleEndian(const std::vector<uint8_t>& bytes, uint64_t at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | bytes[at + static_cast<uint64_t>(i)];
    return v;
}

// What is wrong with a module file, as far as the XM layout tells: no XM
// module at all (isXm false), or one cut short (the sizes its headers give
// run past the end of the file). Empty when the layout is whole.
std::string xmDamage(const std::vector<uint8_t>& bytes, bool& isXm)
{
    static const char Signature[] = "Extended Module: ";
    const uint64_t size = bytes.size();
    isXm = size >= sizeof Signature - 1 && std::memcmp(bytes.data(), Signature, sizeof Signature - 1) == 0;
    if (size == 0)
        return "an empty file, not an XM module";
    if (!isXm)
        return "not an XM module";
    const std::string cut = "cut short: the file ends after " + std::to_string(size) + " bytes, inside ";
    // The header: its size (counted from offset 60) and the counts.
    if (size < 76 || 60 + uint64_t(littleEndian(bytes, 60, 4)) > size)
        return cut + "its header";
    const uint32_t patterns = littleEndian(bytes, 70, 2);
    const uint32_t instruments = littleEndian(bytes, 72, 2);
    uint64_t at = 60 + uint64_t(littleEndian(bytes, 60, 4));
    // Each pattern: its header's size, then the packed rows' size at 7.
    for (uint32_t p = 0; p < patterns; ++p) {
        if (at + 9 > size || at + littleEndian(bytes, at, 4) + littleEndian(bytes, at + 7, 2) > size)
            return cut + "pattern " + std::to_string(p) + " of " + std::to_string(patterns);
        at += littleEndian(bytes, at, 4) + littleEndian(bytes, at + 7, 2);
    }
    // Each instrument: its header's size, its samples' count at 27 and
    // their headers' size at 29 (never less than the 40 bytes a sample
    // header holds, whatever a tracker wrote there); the sample headers,
    // each starting with its sample's length; then the samples' data.
    for (uint32_t i = 1; i <= instruments; ++i) {
        const std::string where = "instrument " + std::to_string(i) + " of " + std::to_string(instruments);
        if (at + 29 > size)
            return cut + where;
        const uint32_t samples = littleEndian(bytes, at + 27, 2);
        if (samples > 0 && at + 33 > size)
            return cut + where;
        const uint32_t sampleHeader = samples > 0 ? std::max<uint32_t>(littleEndian(bytes, at + 29, 4), 40) : 0;
        at += littleEndian(bytes, at, 4);
        uint64_t data = 0;
        for (uint32_t k = 0; k < samples; ++k, at += sampleHeader) {
            if (at + 4 > size)
                return cut + where;
            data += littleEndian(bytes, at, 4);
        }
        if (at > size)
            return cut + where;
        at += data;
        if (at > size)
            return cut + "the samples of " + where;
    }
    return std::string();
}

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

std::unique_ptr<Song> openSong(const char* fileName, std::string& error, bool warn)
{
    std::vector<uint8_t> data;
    std::string reason;
    std::string found;
    if (!sys::readDataFile(fileName, data, &reason, &found)) {
        error = std::string(fileName) + ": " + reason;
        return nullptr;
    }
    // What is wrong with the file is said with where it was found.
    const std::string named = std::string(fileName) + (found.empty() ? "" : " in " + found);
    bool isXm = false;
    const std::string damage = xmDamage(data, isXm);
    auto song = std::make_unique<Song>();
    try {
        // libopenmpt's warnings stay out of the console.
        std::ostringstream log;
        song->module = std::make_unique<openmpt::module>(data, log);
        song->module->set_repeat_count(0);
        song->duration = song->module->get_duration_seconds();
    } catch (const std::exception& e) {
        error = named + ": " + (damage.empty() ? "libopenmpt cannot read it: " + std::string(e.what()) : damage);
        return nullptr;
    }
    // libopenmpt plays what there is of an XM module cut short in its
    // patterns or samples (any other module it reads plays as it is); the
    // show goes on with it, and says that the song is damaged.
    if (warn && isXm && !damage.empty())
        std::fprintf(stderr, "%s: %s; the song plays without what is missing\n", named.c_str(), damage.c_str());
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

bool songPositionsAt(const std::string& fileName, const uint64_t* samples, size_t count,
                     sys::PlayStatus* positions)
{
    std::vector<uint8_t> data;
    std::string error;
    if (!sys::readDataFile(fileName.c_str(), data, &error)) {
        setMusicError(MusicErrorLoad, fileName + ": " + error);
        return false;
    }
    try {
        std::ostringstream log;
        openmpt::module_ext module(data, log);
        module.set_repeat_count(0);
        auto* interactive =
            static_cast<openmpt::ext::interactive*>(module.get_interface(openmpt::ext::interactive_id));
        if (interactive)
            for (int c = 0; c < module.get_num_channels(); ++c)
                interactive->set_channel_mute_status(c, true);
        module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
        std::vector<int16_t> scratch(4096);
        uint64_t mixed = 0;
        const double duration = module.get_duration_seconds();
        SongPosition last;
        bool ended = false;
        for (size_t i = 0; i < count; ++i) {
            while (!ended && mixed <= samples[i]) {
                const uint64_t want = std::min<uint64_t>(samples[i] + 1 - mixed, scratch.size());
                const size_t got = module.read(sys::SongSampleRate, static_cast<size_t>(want), scratch.data());
                if (got == 0) {
                    ended = true;  // past the end the last row is held, as songPosition does
                    break;
                }
                mixed += got;
                if (module.get_position_seconds() >= duration)
                    continue;  // the fade-out after the last row: the last row is held
                const int order = module.get_current_order();
                const int row = module.get_current_row();
                last.order = order < 0 ? 0 : static_cast<uint32_t>(order);
                last.row = row < 0 ? 0 : static_cast<uint32_t>(row);
            }
            positions[i] = sys::PlayStatus{last.order, last.row};
        }
    } catch (const std::exception& e) {
        setMusicError(MusicErrorLoad, fileName + ": libopenmpt cannot read it: " + e.what());
        return false;
    }
    return true;
}

void seekSong(Song& song, uint64_t sample)
{
    if (!song.module)
        return;
    const double seconds = static_cast<double>(sample) / sys::SongSampleRate;
    song.ended = false;
    // libopenmpt goes to the start of a row near the moment, which may be
    // the row after it: step back until the row is the one that holds it.
    double target = seconds;
    double rowStart = song.module->set_position_seconds(target);
    for (int step = 0; rowStart > seconds && step < 1000 && target > 0; ++step) {
        target -= 0.01;
        rowStart = song.module->set_position_seconds(target > 0 ? target : 0);
    }
    uint64_t at = static_cast<uint64_t>(rowStart * sys::SongSampleRate + 0.5);
    std::vector<int16_t> scratch(2 * 1024);
    while (at < sample) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sample - at, 1024));
        const size_t got = song.module->read_interleaved_stereo(sys::SongSampleRate, want, scratch.data());
        if (got == 0) {
            song.ended = true;
            break;
        }
        at += got;
    }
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
