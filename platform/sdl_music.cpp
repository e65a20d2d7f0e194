// sdl_music.cpp - the music player: libopenmpt mixed into SDL2's audio output.
//
// The song is mixed in small pieces; before each piece the mixer records
// which order and row it starts at, keyed by the running sample count. Play
// status looks up the sample being heard, so the show follows the row being
// heard, not the row being mixed. The song goes to one of two outputs:
//   - the device: SDL's audio thread pulls the song; the sample heard is
//     the one now leaving the device (samples handed over, minus the
//     device's buffer, plus the time since the last hand-over, less the
//     latency the host knows of beyond the buffer). A device that stops
//     asking (a suspended sink) holds the sample heard at what was mixed:
//     the rows hold, and go on in step when it asks again.
//   - the clock: a timer thread that counts samples at exactly the song's
//     rate from a starting sample and pulls the song from libopenmpt as it
//     goes, throwing the sound away. It is the silent device (from sample
//     0), and it stands in for a device that was lost.
// goOnFrom hands the song from one output to the other at the sample being
// heard, so the music clock neither jumps nor drifts at a hand-over.
//
// A device is lost when its sound server or card goes away under the show
// (SDL then reports it stopped). The show says so in one line, carries on
// on the clock from the last sample heard, and asks for the device again
// about once a second; when it opens, the device takes over at the moment
// being shown (the sample heard holds there until the device's first
// sound arrives, less than one buffer) and one line says so.
// The host (host.h) chooses the buffer: small on a desktop (512 frames),
// larger in a web page, where the mixing shares the page's thread.
//
// SDL's own dummy and disk drivers produce no sound and do not count as a
// sound card. The dialogue offers only the devices that open; when none
// does, one line says why (no sound server answered, no sound card).
// The clock's thread and SDL's audio thread are stopped and joined on every
// way out: musicClose, and exit-time destruction for an exit from anywhere
// else.
//
// ORVANTH_SOUND_CLOCK=1 prints the music clock once a second on standard
// error (the steady clock's time, order, row, sample heard, output), for
// the tests that measure it against a real sound server.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/common_music.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/sound_probe.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int MixPiece = 256;
constexpr auto ReconnectInterval = std::chrono::seconds(1);

enum class Device { None, Default, Named, Silent };
enum class Output { None, Device, Clock };

bool audioReady = false;
Device chosen = Device::None;
std::string chosenName;

std::mutex songMutex;  // guards song against the mixing threads
std::unique_ptr<platform::Song> song;
platform::PositionHistory history;
std::atomic<bool> playing{false};
std::atomic<bool> songEnded{false};
std::atomic<uint64_t> mixedFrames{0};

Output output = Output::None;  // changed and read on the show's thread only

// ---- The device -------------------------------------------------------------

SDL_AudioDeviceID deviceId = 0;
int deviceBufferFrames = 0;  // what the device took
std::atomic<uint64_t> lastHandOverFrames{0};
std::atomic<uint64_t> lastHandOverTicks{0};
std::atomic<bool> deviceCalled{false};  // the device has pulled sound since it took over
uint64_t deviceFloor = 0;               // the sample heard when it took over

bool deviceLost = false;
SteadyClock::time_point nextReconnect;

// ---- The clock --------------------------------------------------------------

std::thread clockThread;
std::atomic<bool> clockRunning{false};
uint64_t clockOrigin = 0;  // the sample heard when the clock took over
SteadyClock::time_point clockStart;

// Seeking and pausing (musicSeek, musicPause): the song's own moment is the
// device's, counted from the last seek; while paused the mixer gives
// silence and the moment heard stands where it was.
std::string songFileName;
std::atomic<bool> songPaused{false};
std::atomic<uint64_t> seekDeviceFrame{0};  // device frames mixed when the song last moved
std::atomic<uint64_t> seekSongSample{0};   // the song's moment there
uint64_t pausedSample = 0;
sys::PlayStatus pausedStatus{};

bool isSilentDriver(const char* driver)
{
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0;
}

bool isServerDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "pulseaudio") == 0 || std::strcmp(driver, "pipewire") == 0 ||
                      std::strcmp(driver, "jack") == 0);
}

bool soundDriverReady()
{
    return audioReady && !isSilentDriver(SDL_GetCurrentAudioDriver());
}

// Mixes frames of the song into out (interleaved stereo), recording the
// position at the start of every piece. Silence once the song is over.
void mix(int16_t* out, int frames)
{
    std::lock_guard<std::mutex> lock(songMutex);
    int done = 0;
    while (done < frames) {
        const int piece = std::min(MixPiece, frames - done);
        const uint64_t at = mixedFrames.load();
        size_t got = 0;
        if (song && playing.load() && !songPaused.load()) {
            history.record(at, platform::songPosition(*song));
            got = platform::renderSong(*song, out + 2 * done, static_cast<size_t>(piece));
            if (song->ended)
                songEnded.store(true);
        }
        if (static_cast<int>(got) < piece)
            std::memset(out + 2 * (done + static_cast<int>(got)), 0, (piece - got) * 2 * sizeof(int16_t));
        mixedFrames.store(at + static_cast<uint64_t>(piece));
        done += piece;
    }
}

void audioCallback(void*, Uint8* stream, int bytes)
{
    lastHandOverFrames.store(mixedFrames.load());
    lastHandOverTicks.store(SDL_GetPerformanceCounter());
    deviceCalled.store(true);
    mix(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

// 48 kHz 16-bit stereo in buffers of the host's size.
SDL_AudioSpec wantedSpec(SDL_AudioCallback callback)
{
    SDL_AudioSpec want{};
    want.freq = sys::SongSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(platform::hostAudioBufferFrames());
    want.callback = callback;
    return want;
}

// True when the device opens (it is closed again at once).
bool deviceOpens(const char* name)
{
    SDL_AudioSpec want = wantedSpec(nullptr);
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (id == 0)
        return false;
    SDL_CloseAudioDevice(id);
    return true;
}

// Opens the chosen device, paused; on failure error says why.
bool openDevice(std::string& error)
{
    SDL_AudioSpec want = wantedSpec(audioCallback);
    SDL_AudioSpec have{};
    deviceId = SDL_OpenAudioDevice(chosen == Device::Named ? chosenName.c_str() : nullptr, 0, &want, &have, 0);
    if (deviceId == 0) {
        error = SDL_GetError();
        return false;
    }
    deviceBufferFrames = have.samples;
    return true;
}

void closeDevice()
{
    if (deviceId != 0) {
        SDL_CloseAudioDevice(deviceId);
        deviceId = 0;
    }
}

std::string deviceDescription()
{
    const char* driver = audioReady ? SDL_GetCurrentAudioDriver() : nullptr;
    return std::string(driver ? driver : "no driver") + ", " +
           (chosen == Device::Named ? chosenName : std::string("the default output"));
}

uint64_t sampleFromDevice()
{
    if (!deviceCalled.load())
        return deviceFloor;
    const uint64_t mixed = mixedFrames.load();
    const uint64_t handOver = lastHandOverFrames.load();
    const double since = static_cast<double>(SDL_GetPerformanceCounter() - lastHandOverTicks.load()) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    const double heard = static_cast<double>(handOver) - deviceBufferFrames +
                         (since - platform::hostAudioOutputLatency()) * sys::SongSampleRate;
    uint64_t h = heard <= 0.0 ? 0 : static_cast<uint64_t>(heard);
    if (h > mixed)
        h = mixed;
    return h < deviceFloor ? deviceFloor : h;
}

// ---- The clock --------------------------------------------------------------

uint64_t sampleFromClock()
{
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - clockStart).count();
    return clockOrigin + static_cast<uint64_t>(elapsed * sys::SongSampleRate);
}

// Keeps the song mixed a piece ahead of the clock, so that the position
// history covers the sample the clock has reached.
void clockLoop()
{
    std::vector<int16_t> scratch(2 * MixPiece);
    while (clockRunning.load()) {
        const uint64_t due = sampleFromClock();
        while (mixedFrames.load() <= due && clockRunning.load())
            mix(scratch.data(), MixPiece);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void startClock(uint64_t from)
{
    clockOrigin = from;
    clockStart = SteadyClock::now();
    clockRunning.store(true);
    clockThread = std::thread(clockLoop);
}

void stopClock()
{
    clockRunning.store(false);
    if (clockThread.joinable())
        clockThread.join();
}

// ---- Hand-overs -------------------------------------------------------------

uint64_t sampleBeingHeard()
{
    switch (output) {
    case Output::Device:
        return sampleFromDevice();
    case Output::Clock:
        return sampleFromClock();
    case Output::None:
        break;
    }
    return mixedFrames.load();
}

// The song goes on on the output from sample, the one being heard now: the
// clock counts on from it; the device plays what is mixed next, and the
// sample heard holds at sample until the device's first sound is heard.
void goOnFrom(Output to, uint64_t sample)
{
    stopClock();
    if (to == Output::Clock) {
        startClock(sample);
    } else {
        deviceFloor = sample;
        deviceCalled.store(false);
        SDL_PauseAudioDevice(deviceId, 0);
    }
    output = to;
}

void loseDevice()
{
    const uint64_t heard = sampleFromDevice();
    closeDevice();
    deviceLost = true;
    nextReconnect = SteadyClock::now() + ReconnectInterval;
    goOnFrom(Output::Clock, heard);
    std::fprintf(stderr,
                 "orvanth: the sound device was lost (%s): the show goes on without sound and will reconnect\n",
                 deviceDescription().c_str());
}

void reconnectDevice()
{
    nextReconnect = SteadyClock::now() + ReconnectInterval;
    std::string error;
    if (!openDevice(error))
        return;
    deviceLost = false;
    stopClock();
    goOnFrom(Output::Device, sampleFromClock());
    std::fprintf(stderr, "orvanth: the sound device is back (%s): the sound goes on from the moment shown\n",
                 deviceDescription().c_str());
}

// Called at every play status: a device that SDL reports stopped has gone
// away (a suspended one is still playing); a lost one is asked for again.
void watchDevice()
{
    if (output == Output::Device && SDL_GetAudioDeviceStatus(deviceId) == SDL_AUDIO_STOPPED)
        loseDevice();
    else if (deviceLost && SteadyClock::now() >= nextReconnect)
        reconnectDevice();
}

void closeOutput()
{
    playing.store(false);
    stopClock();
    closeDevice();
    output = Output::None;
    deviceLost = false;
}

// Whatever way the process ends (an exit from deep inside a library
// included), the sound threads stop before the song they read is destroyed:
// this is destroyed first, being defined after everything they use.
struct OutputStopper {
    ~OutputStopper() { closeOutput(); }
} outputStopper;

// ---- The clock report -------------------------------------------------------

bool clockReported()
{
    static const bool on = [] {
        const char* setting = std::getenv("ORVANTH_SOUND_CLOCK");
        return setting && *setting && std::strcmp(setting, "0") != 0;
    }();
    return on;
}

void reportClock(uint64_t sample, const platform::SongPosition& p)
{
    static SteadyClock::time_point next;
    const SteadyClock::time_point now = SteadyClock::now();
    if (now < next)
        return;
    next = now + std::chrono::seconds(1);
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    std::fprintf(stderr, "sound clock: %.6f s order %u row %u sample %llu %s\n", seconds, p.order, p.row,
                 static_cast<unsigned long long>(sample), output == Output::Device ? "device" : "clock");
}

// ---- The dialogue -----------------------------------------------------------

struct Choice {
    Device device;
    std::string name;  // SDL's name for a named device
};

std::vector<Choice> devicesThatOpen()
{
    std::vector<Choice> choices;
    if (!soundDriverReady())
        return choices;
    if (deviceOpens(nullptr))
        choices.push_back({Device::Default, ""});
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (name && deviceOpens(name))
            choices.push_back({Device::Named, name});
    }
    return choices;
}

// Why no device opens, as far as can be told.
std::string whyNoDeviceOpens()
{
    const char* driver = audioReady ? SDL_GetCurrentAudioDriver() : nullptr;
    if (driver && isSilentDriver(driver))
        return std::string("SDL's ") + driver + " audio driver makes no sound";
    if (isServerDriver(driver))
        return std::string("the sound server (") + driver + ") offers no output that opens (" + SDL_GetError() +
               ")";
    switch (platform::soundCardPresence()) {
    case platform::SoundCard::Absent:
        return "no sound server answered and there is no sound card";
    case platform::SoundCard::Present:
        return std::string("no sound server answered and the sound card did not open (") + SDL_GetError() + ")";
    case platform::SoundCard::Unknown:
        break;
    }
    return std::string("no sound server answered and no sound card opened (") + SDL_GetError() + ")";
}

}  // namespace

namespace sys {

bool musicStartup()
{
    platform::clearMusicError();
    chosen = Device::None;
    if (!audioReady) {
        platform::quietenSoundLibraries();
        audioReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return audioReady;
}

bool musicDetect()
{
    if (!soundDriverReady() || !deviceOpens(nullptr))
        return false;
    chosen = Device::Default;
    return true;
}

bool musicConfigure()
{
    const std::vector<Choice> choices = devicesThatOpen();
    if (choices.empty())
        std::printf("No sound device opens: %s.\n", whyNoDeviceOpens().c_str());
    for (;;) {
        std::printf("Sound output:\n");
        std::printf("  0  silent device (the music plays without sound)\n");
        for (size_t i = 0; i < choices.size(); ++i)
            std::printf("  %zu  %s\n", i + 1,
                        choices[i].device == Device::Default ? "default output device" : choices[i].name.c_str());
        std::printf("Type a number and Enter (q, Esc or an empty line cancels): ");
        std::fflush(stdout);

        char line[256];
        const bool gotLine = std::fgets(line, sizeof line, stdin) != nullptr;
        if (!inputIsTerminal())
            std::printf("\n");  // the typed line was not echoed
        if (!gotLine)
            return false;  // end of input: cancelled
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        if (text.empty() || text == "q" || text == "Q" || text.find('\x1b') != std::string::npos)
            return false;
        char* end = nullptr;
        const long choice = std::strtol(text.c_str(), &end, 10);
        if (end && *end == '\0') {
            if (choice == 0) {
                chosen = Device::Silent;
                return true;
            }
            if (choice >= 1 && static_cast<size_t>(choice) <= choices.size()) {
                chosen = choices[static_cast<size_t>(choice - 1)].device;
                chosenName = choices[static_cast<size_t>(choice - 1)].name;
                return true;
            }
        }
        std::printf("No such choice.\n");
    }
}

bool musicChooseSilent()
{
    chosen = Device::Silent;
    return true;
}

bool musicInit()
{
    if (chosen == Device::None) {
        platform::setMusicError(platform::MusicErrorConfig, "no sound device chosen");
        return false;
    }
    mixedFrames.store(0);
    history.reset();
    deviceLost = false;
    if (chosen == Device::Silent)
        return true;
    std::string error;
    if (!openDevice(error)) {
        platform::setMusicError(platform::MusicErrorDevice, error);
        return false;
    }
    return true;
}

MusicModule* musicLoadModule(const char* fileName)
{
    std::string error;
    std::unique_ptr<platform::Song> loaded = platform::openSong(fileName, error);
    if (!loaded) {
        platform::setMusicError(platform::MusicErrorLoad, error);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(songMutex);
    song = std::move(loaded);
    songEnded.store(false);
    songFileName = fileName;
    return reinterpret_cast<MusicModule*>(song.get());
}

bool musicPlayModule(MusicModule* module, int)
{
    if (!module || reinterpret_cast<platform::Song*>(module) != song.get()) {
        platform::setMusicError(platform::MusicErrorState, "no module loaded");
        return false;
    }
    playing.store(true);
    goOnFrom(chosen == Device::Silent ? Output::Clock : Output::Device, 0);
    return true;
}

bool musicGetPlayStatus(PlayStatus* status)
{
    *status = PlayStatus{};
    if (!playing.load())
        return true;
    watchDevice();
    if (songPaused.load()) {
        *status = pausedStatus;
        return true;
    }
    const uint64_t heard = sampleBeingHeard();
    const platform::SongPosition p = history.lookup(heard);
    status->order = p.order;
    status->row = p.row;
    if (clockReported())
        reportClock(heard, p);
    return true;
}

bool musicSongEnded()
{
    return songEnded.load();
}

bool musicStopModule(MusicModule*)
{
    playing.store(false);
    stopClock();
    if (deviceId != 0)
        SDL_PauseAudioDevice(deviceId, 1);
    output = Output::None;
    return true;
}

bool musicFreeModule(MusicModule* module)
{
    std::lock_guard<std::mutex> lock(songMutex);
    if (!module || reinterpret_cast<platform::Song*>(module) != song.get()) {
        platform::setMusicError(platform::MusicErrorState, "no such module");
        return false;
    }
    song.reset();
    return true;
}

bool musicClose()
{
    closeOutput();
    if (audioReady) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioReady = false;
    }
    return true;
}

// ---- Seeking and pausing ------------------------------------------------------

bool musicPositionsAt(MusicModule* module, const uint64_t* samples, size_t count, PlayStatus* positions)
{
    if (!module || reinterpret_cast<platform::Song*>(module) != song.get()) {
        platform::setMusicError(platform::MusicErrorState, "no such module");
        return false;
    }
    return platform::songPositionsAt(songFileName, samples, count, positions);
}

uint64_t musicPlaySample()
{
    if (songPaused.load())
        return pausedSample;
    const uint64_t heard = sampleBeingHeard();
    const uint64_t from = seekDeviceFrame.load();
    return seekSongSample.load() + (heard > from ? heard - from : 0);
}

bool musicSeek(uint64_t sample)
{
    std::lock_guard<std::mutex> lock(songMutex);
    if (!song) {
        platform::setMusicError(platform::MusicErrorState, "no module loaded");
        return false;
    }
    platform::seekSong(*song, sample);
    songEnded.store(song->ended);
    // What the device still holds of the old moment is heard as the new one.
    history.reset();
    history.record(mixedFrames.load(), platform::songPosition(*song));
    seekDeviceFrame.store(mixedFrames.load());
    seekSongSample.store(sample);
    if (songPaused.load()) {
        pausedSample = sample;
        const platform::SongPosition p = platform::songPosition(*song);
        pausedStatus = PlayStatus{p.order, p.row};
    }
    return true;
}

// The device goes on taking buffers (of silence) while paused, so a device
// that comes and goes is no different paused; on resume the song moves back
// to the moment heard when it paused, dropping what was mixed ahead of it.
bool musicPause(bool paused)
{
    if (paused == songPaused.load())
        return true;
    if (paused) {
        pausedSample = musicPlaySample();
        musicGetPlayStatus(&pausedStatus);
        songPaused.store(true);
        return true;
    }
    const bool moved = musicSeek(pausedSample);
    songPaused.store(false);
    return moved;
}

}  // namespace sys
