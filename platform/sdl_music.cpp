// sdl_music.cpp - the music player: libopenmpt mixed into SDL2's audio output.
//
// The song is mixed on the audio thread in small pieces; before each piece
// the mixer records which order and row it starts at, keyed by the
// running sample count. Play status looks up the sample now leaving the
// device (samples handed over, minus the device's buffer, plus the time
// since the last hand-over, less the latency the host knows of beyond the
// buffer) so the show follows the row being heard, not the row being mixed.
// The host (host.h) chooses the buffer: small on a desktop (512 frames),
// larger in a web page, where the mixing shares the page's thread.
//
// Besides SDL's output devices there is the silent device: a timer thread
// that pulls the song from libopenmpt in real time and throws the sound
// away, so the music clock runs without a sound card. SDL's own dummy and
// disk drivers produce no sound either and do not count as a sound card.
// Both the silent device's thread and SDL's audio thread are stopped and
// joined on every way out: musicClose, and exit-time destruction for an
// exit from anywhere else.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/common_music.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace {

constexpr int MixPiece = 256;

enum class Device { None, Default, Named, Silent };

bool audioReady = false;
Device chosen = Device::None;
std::string chosenName;

SDL_AudioDeviceID deviceId = 0;
int deviceBufferFrames = 0;  // what the device took

std::mutex songMutex;  // guards song against the mixing threads
std::unique_ptr<platform::Song> song;
platform::PositionHistory history;
std::atomic<bool> playing{false};
std::atomic<bool> songEnded{false};
std::atomic<uint64_t> mixedFrames{0};
std::atomic<uint64_t> lastHandOverFrames{0};
std::atomic<uint64_t> lastHandOverTicks{0};

std::thread silentThread;
std::atomic<bool> silentRunning{false};

bool isSilentDriver(const char* driver)
{
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0;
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
        if (song && playing.load()) {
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

void silentDeviceLoop()
{
    std::vector<int16_t> scratch(2 * MixPiece);
    const auto start = std::chrono::steady_clock::now();
    while (silentRunning.load()) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const uint64_t due = static_cast<uint64_t>(elapsed * sys::SongSampleRate);
        while (mixedFrames.load() + MixPiece <= due && silentRunning.load())
            mix(scratch.data(), MixPiece);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

uint64_t sampleBeingHeard()
{
    const uint64_t mixed = mixedFrames.load();
    if (chosen == Device::Silent)
        return mixed;
    const uint64_t handOver = lastHandOverFrames.load();
    const double since = static_cast<double>(SDL_GetPerformanceCounter() - lastHandOverTicks.load()) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    const double heard = static_cast<double>(handOver) - deviceBufferFrames +
                         (since - platform::hostAudioOutputLatency()) * sys::SongSampleRate;
    if (heard <= 0.0)
        return 0;
    const uint64_t h = static_cast<uint64_t>(heard);
    return h < mixed ? h : mixed;
}

void stopSilentDevice()
{
    silentRunning.store(false);
    if (silentThread.joinable())
        silentThread.join();
}

void closeOutput()
{
    playing.store(false);
    stopSilentDevice();
    if (deviceId != 0) {
        SDL_CloseAudioDevice(deviceId);
        deviceId = 0;
    }
}

// Whatever way the process ends (an exit from deep inside a library
// included), the sound threads stop before the song they read is destroyed:
// this is destroyed first, being defined after everything they use.
struct OutputStopper {
    ~OutputStopper() { closeOutput(); }
} outputStopper;

}  // namespace

namespace sys {

bool musicStartup()
{
    platform::clearMusicError();
    chosen = Device::None;
    if (!audioReady)
        audioReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return audioReady;
}

bool musicDetect()
{
    if (!audioReady || isSilentDriver(SDL_GetCurrentAudioDriver()))
        return false;
    SDL_AudioSpec want = wantedSpec(nullptr);
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0)
        return false;
    SDL_CloseAudioDevice(id);
    chosen = Device::Default;
    return true;
}

bool musicConfigure()
{
    std::vector<std::string> names;
    if (audioReady && !isSilentDriver(SDL_GetCurrentAudioDriver())) {
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            names.push_back(name ? name : "(unnamed device)");
        }
    }
    for (;;) {
        std::printf("Sound output:\n");
        std::printf("  0  silent device (the music plays without sound)\n");
        if (audioReady && !isSilentDriver(SDL_GetCurrentAudioDriver()))
            std::printf("  1  default output device\n");
        for (size_t i = 0; i < names.size(); ++i)
            std::printf("  %zu  %s\n", i + 2, names[i].c_str());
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
            if (choice == 1 && audioReady && !isSilentDriver(SDL_GetCurrentAudioDriver())) {
                chosen = Device::Default;
                return true;
            }
            if (choice >= 2 && static_cast<size_t>(choice - 2) < names.size()) {
                chosen = Device::Named;
                chosenName = names[static_cast<size_t>(choice - 2)];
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
    if (chosen == Device::Silent)
        return true;
    SDL_AudioSpec want = wantedSpec(audioCallback);
    SDL_AudioSpec have{};
    deviceId = SDL_OpenAudioDevice(chosen == Device::Named ? chosenName.c_str() : nullptr, 0, &want, &have, 0);
    if (deviceId == 0) {
        platform::setMusicError(platform::MusicErrorDevice, SDL_GetError());
        return false;
    }
    deviceBufferFrames = have.samples;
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
    return reinterpret_cast<MusicModule*>(song.get());
}

bool musicPlayModule(MusicModule* module, int)
{
    if (!module || reinterpret_cast<platform::Song*>(module) != song.get()) {
        platform::setMusicError(platform::MusicErrorState, "no module loaded");
        return false;
    }
    playing.store(true);
    if (chosen == Device::Silent) {
        silentRunning.store(true);
        silentThread = std::thread(silentDeviceLoop);
    } else {
        SDL_PauseAudioDevice(deviceId, 0);
    }
    return true;
}

bool musicGetPlayStatus(PlayStatus* status)
{
    *status = PlayStatus{};
    if (!playing.load())
        return true;
    const platform::SongPosition p = history.lookup(sampleBeingHeard());
    status->order = p.order;
    status->row = p.row;
    return true;
}

bool musicSongEnded()
{
    return songEnded.load();
}

bool musicStopModule(MusicModule*)
{
    playing.store(false);
    stopSilentDevice();
    if (deviceId != 0)
        SDL_PauseAudioDevice(deviceId, 1);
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

}  // namespace sys
