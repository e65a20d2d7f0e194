// The real orvanth binary on Xvfb with SDL's pulseaudio driver, against a
// real PulseAudio server that the test starts: a null sink on a socket in a
// folder of the test's own, its monitor recorded by parec as it comes. The
// sound is taken away under the show (the server killed, the server ended,
// the only sink unloaded, the sink suspended) and given back; the show's
// music clock (ORVANTH_SOUND_CLOCK=1: time, order, row, sample heard, once
// a second) is read against the song's rate and against the sound that
// reaches the sink. Without any server, the dialogue says why it offers only
// the silent device.
//
// The song: rows of exactly 11520 samples (speed 12 at 125 BPM), patterns
// of 8 rows, a quiet tone that never stops and a loud beep on the first row
// of every pattern. A beep's start in the recording is the moment row 0 is
// heard; the clock lines give the moment the show reached the same sample.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/child_show.h"
#include "support/scratch_dir.h"
#include "support/virtual_screen.h"
#include "tools/assets/xm_writer.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr double Rate = 48000.0;
constexpr int RowSamples = 11520;
constexpr int PatternRows = 8;
constexpr int PatternSamples = RowSamples * PatternRows;
// A beep heard closer than half a row to its row's moment on the picture
// is heard in the row shown. The show keeps them within one device buffer
// (about 11 ms); what the test measures of it also holds the recorder's
// and the server's timing, which a loaded machine stretches.
constexpr double InStep = 0.5 * RowSamples / 48000.0;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- The song -----------------------------------------------------------------------

XmSample squareWave(int16_t amplitude, uint8_t volume)
{
    XmSample s;
    s.name = "square";
    const int period = 96;  // 500 Hz at 48 kHz
    for (int i = 0; i < period; ++i)
        s.frames.push_back(i < period / 2 ? amplitude : static_cast<int16_t>(-amplitude));
    s.loop = XmForwardLoop;
    s.loopLength = period;
    s.volume = volume;
    tuneXmSample(s, 48000.0);
    return s;
}

std::string beepingSong()
{
    XmModule m;
    m.name = "beeping test";
    m.channels = 2;
    m.speed = 12;
    m.bpm = 125;
    m.patterns.emplace_back(PatternRows, 2);
    m.patterns.emplace_back(PatternRows, 2);
    for (XmPattern& p : m.patterns) {
        p.at(0, 1).note = XmNoteC4;
        p.at(0, 1).instrument = 2;
        p.at(1, 1).volume = 0x10;  // silent from row 1 on
    }
    // The tone starts once and goes on under every pattern.
    m.patterns[0].at(0, 0).note = XmNoteC4;
    m.patterns[0].at(0, 0).instrument = 1;
    m.orders.push_back(0);
    for (int i = 1; i < 32; ++i)
        m.orders.push_back(1);
    for (const auto& [name, sample] : {std::pair<const char*, XmSample>{"tone", squareWave(2000, 16)},
                                       std::pair<const char*, XmSample>{"beep", squareWave(12000, 64)}}) {
        XmInstrument ins;
        ins.name = name;
        ins.samples.push_back(sample);
        m.instruments.push_back(ins);
    }
    const std::vector<uint8_t> bytes = writeXmModule(m);
    return std::string(bytes.begin(), bytes.end());
}

// ---- The sound server ---------------------------------------------------------------

class SoundServer {
public:
    SoundServer() : dir_(false) {}
    ~SoundServer() { stop(); }

    // A server of our own: no configuration read, only the modules named,
    // never leaving by itself. Its sink is left suspended: see wake.
    bool start()
    {
        process_ = std::make_unique<ChildProcess>(
            "pulseaudio",
            std::vector<std::string>{"--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
                                     "--system=no", "--realtime=no", "--high-priority=no", "--disable-shm=yes",
                                     "--log-target=stderr", "-L",
                                     "module-native-protocol-unix socket=" + socket() + " auth-anonymous=1", "-L",
                                     "module-null-sink " + sinkArguments()},
            dir_.path(), "", environment());
        return VirtualScreen::waitUntil(seconds(20),
                                        [&] {
                                            return !process_->running() ||
                                                   pactl("list short sinks").find("show") != std::string::npos;
                                        }) &&
               process_->running() && suspend();
    }
    // A null sink that starts with nothing to play renders two seconds of
    // silence ahead, and a stream that comes later waits for them, which a
    // real card never does. Suspended at once and woken once the recorder
    // listens, it starts again from now, at the recorder's latency.
    bool suspend() { return pactl("suspend-sink show 1").empty(); }
    bool wake()
    {
        const bool listening =
            VirtualScreen::waitUntil(seconds(10), [&] { return !pactl("list short source-outputs").empty(); });
        return listening && pactl("suspend-sink show 0").empty();
    }
    bool loadSink()
    {
        return pactl("load-module module-null-sink " + sinkArguments()).find_first_not_of("0123456789\n") ==
                   std::string::npos &&
               suspend();
    }
    void kill()
    {
        process_->sendSignal(SIGKILL);
        process_->waitForEnd(seconds(10));
    }
    void stop()
    {
        if (!process_)
            return;
        process_->sendSignal(SIGTERM);
        process_->waitForEnd(seconds(10));
    }
    bool waitForEnd() { return process_->waitForEnd(seconds(10)); }
    std::string pactl(const std::string& command) const
    {
        return commandOutput("PULSE_SERVER=" + server() + " pactl " + command + " 2>&1");
    }
    std::string server() const { return "unix:" + socket(); }
    std::string socket() const { return dir_.path() + "/native"; }
    const std::string& runtimeDir() const { return dir_.path(); }
    std::string log() const { return process_ ? process_->output() : ""; }
    static std::string sinkArguments() { return "sink_name=show rate=48000 channels=2"; }

private:
    std::vector<EnvironmentChange> environment() const
    {
        return {{"XDG_RUNTIME_DIR", dir_.path().c_str()},
                {"HOME", dir_.path().c_str()},
                {"PULSE_SERVER", nullptr},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    }

    ScratchDirectory dir_;
    std::unique_ptr<ChildProcess> process_;
};

// parec on the sink's monitor: the frames (left channel) as they come, and
// when each read brought them.
class SinkRecorder {
public:
    explicit SinkRecorder(const std::string& server)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dieWithParent();
            dup2(out[1], 1);
            const int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, 2);  // its own words when the server goes
            close(out[0]);
            close(out[1]);
            setenv("PULSE_SERVER", server.c_str(), 1);
            execlp("parec", "parec", "--device=show.monitor", "--raw", "--format=s16le", "--rate=48000",
                   "--channels=2", "--latency-msec=10", static_cast<char*>(nullptr));
            _exit(101);
        }
        close(out[1]);
        fd_ = out[0];
        reader_ = std::thread([this] {
            std::vector<char> buffer(8192);
            std::string partial;
            for (;;) {
                const ssize_t got = read(fd_, buffer.data(), buffer.size());
                if (got <= 0)
                    break;
                const double at = now();
                partial.append(buffer.data(), static_cast<size_t>(got));
                const size_t whole = partial.size() / 4;
                std::lock_guard<std::mutex> lock(mutex_);
                for (size_t i = 0; i < whole; ++i) {
                    int16_t left;
                    std::memcpy(&left, partial.data() + 4 * i, 2);
                    frames_.push_back(left);
                }
                partial.erase(0, whole * 4);
                reads_.push_back({at, frames_.size()});
            }
        });
    }
    ~SinkRecorder()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
        if (reader_.joinable())
            reader_.join();
        if (fd_ >= 0)
            close(fd_);
    }
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    size_t size() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_.size();
    }
    int16_t at(size_t i) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_[i];
    }
    // When frame i reached the sink: the earliest moment that the reads
    // bringing it and the frames after it allow (the sink plays at its rate).
    double timeOf(size_t i) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        double best = 1e300, first = -1;
        for (const Read& r : reads_) {
            if (r.frames <= i)
                continue;
            if (first < 0)
                first = r.time;
            if (r.time > first + 0.5)
                break;
            best = std::min(best, r.time - static_cast<double>(r.frames - i) / Rate);
        }
        return best;
    }
    // The first frame at or after from whose level reaches the threshold, or -1.
    long firstAbove(size_t from, int threshold) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = from; i < frames_.size(); ++i)
            if (std::abs(static_cast<int>(frames_[i])) >= threshold)
                return static_cast<long>(i);
        return -1;
    }
    double rms(size_t from, size_t to) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        to = std::min(to, frames_.size());
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += static_cast<double>(frames_[i]) * frames_[i];
        return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
    }
    int peak() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int p = 0;
        for (int16_t f : frames_)
            p = std::max(p, std::abs(static_cast<int>(f)));
        return p;
    }

private:
    struct Read {
        double time;
        size_t frames;
    };
    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<int16_t> frames_;
    std::vector<Read> reads_;
};

// ---- The show's clock ---------------------------------------------------------------

struct ClockLine {
    double time = 0;
    unsigned order = 0, row = 0;
    unsigned long long sample = 0;
    std::string output;  // "device" or "clock"
    size_t at = 0;       // where in the show's output
};

std::vector<ClockLine> clockLines(const std::string& out)
{
    std::vector<ClockLine> lines;
    for (size_t at = out.find("sound clock: "); at != std::string::npos; at = out.find("sound clock: ", at + 1)) {
        ClockLine l;
        char output[16] = {};
        if (std::sscanf(out.c_str() + at, "sound clock: %lf s order %u row %u sample %llu %15s", &l.time, &l.order,
                        &l.row, &l.sample, output) == 5) {
            l.output = output;
            l.at = at;
            lines.push_back(l);
        }
    }
    return lines;
}

// Seconds from the moment the show reached the start of a pattern to the
// moment its beep reached the sink, for every beep whose start lies in the
// recording from frame from on (positive: the sound after the picture).
std::vector<double> beepOffsets(const SinkRecorder& sound, const std::vector<ClockLine>& clock, size_t from,
                                int threshold)
{
    std::vector<double> offsets;
    const size_t quiet = static_cast<size_t>(0.1 * Rate);
    for (long i = sound.firstAbove(from, threshold); i >= 0;
         i = sound.firstAbove(static_cast<size_t>(i) + PatternSamples / 2, threshold)) {
        const size_t frame = static_cast<size_t>(i);
        if (frame < from + quiet || sound.rms(frame - quiet, frame) >= threshold / 2.0)
            continue;  // not the start of a beep after quiet
        const double heard = sound.timeOf(frame);
        const ClockLine* line = nullptr;
        for (const ClockLine& l : clock)
            if (l.time <= heard && l.output == "device")
                line = &l;
        if (!line || heard - line->time > 1.5)
            continue;
        const double reached = static_cast<double>(line->sample) + (heard - line->time) * Rate;
        const double start = std::round(reached / PatternSamples) * PatternSamples;
        offsets.push_back(heard - (line->time + (start - static_cast<double>(line->sample)) / Rate));
    }
    return offsets;
}

std::string describe(const std::vector<double>& offsets)
{
    std::string text;
    for (double o : offsets)
        text += std::to_string(static_cast<int>(std::lround(o * 1000))) + " ms ";
    return text;
}

// ---- The cases ----------------------------------------------------------------------

enum class Fault { ServerKilled, ServerEnded, SinkUnloaded, SinkSuspended };

struct SoundCase {
    const char* name;
    Fault fault;
};

void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class LiveSound : public ::testing::TestWithParam<SoundCase> {
protected:
    void SetUp() override
    {
        for (const char* program : {"pulseaudio", "pactl", "parec", "Xvfb", "xdotool"})
            ASSERT_TRUE(onPath(program)) << program << " is missing: scripts/install-deps.sh installs it";
        ASSERT_TRUE(writeBytes(scratch.path() + "/(velkora.xm", beepingSong()));
        ASSERT_TRUE(
            writeBytes(scratch.path() + "/orvanth.dat", readBytes(defaultDataDirectory() + "/orvanth.dat")));
    }
    ScratchDirectory scratch{false};
};

TEST_P(LiveSound, TheShowGoesOnAtTheSongsRateAndComesBackInStep)
{
    const SoundCase& c = GetParam();
    const bool lost = c.fault != Fault::SinkSuspended;
    SoundServer server;
    ASSERT_TRUE(server.start()) << server.log();
    auto sound = std::make_unique<SinkRecorder>(server.server());
    ASSERT_TRUE(server.wake()) << server.log();
    VirtualScreen screen(false);
    ASSERT_TRUE(screen.ready()) << screen.describe();
    ChildProcess show(showBinary(), {}, scratch.path(), "",
                      {{"DISPLAY", screen.display().c_str()},
                       {"WAYLAND_DISPLAY", nullptr},
                       {"SDL_VIDEODRIVER", nullptr},
                       {"SDL_AUDIODRIVER", "pulseaudio"},
                       {"PULSE_SERVER", server.server().c_str()},
                       {"XDG_RUNTIME_DIR", server.runtimeDir().c_str()},
                       {"ORVANTH_SOUND_CLOCK", "1"},
                       {"ASAN_OPTIONS", "detect_leaks=0"}});
    auto clockAfter = [&](double seconds) {
        const std::vector<ClockLine> lines = clockLines(show.output());
        return !lines.empty() && lines.back().sample >= static_cast<unsigned long long>(seconds * Rate);
    };
    ASSERT_TRUE(VirtualScreen::waitUntil(seconds(60), [&] { return clockAfter(9.5) || !show.running(); }))
        << show.output();
    ASSERT_TRUE(show.running()) << show.output();

    // Real sound at the sink, and the beeps heard when their rows are shown.
    const int threshold = sound->peak() / 2;
    EXPECT_GT(sound->rms(sound->size() - static_cast<size_t>(2 * Rate), sound->size()), 100.0);
    // From a second after the sound began: the show loads its pictures
    // meanwhile, and the server settles its new stream.
    const long began = sound->firstAbove(0, 100);
    ASSERT_GE(began, 0);
    const std::vector<double> before = beepOffsets(
        *sound, clockLines(show.output()), static_cast<size_t>(began) + static_cast<size_t>(Rate), threshold);
    EXPECT_FALSE(before.empty()) << show.output();
    for (double o : before)
        EXPECT_LT(std::fabs(o), InStep) << "sound after picture, before: " << describe(before);
    std::printf("beeps before the fault, sound after picture: %s\n", describe(before).c_str());

    // The sound goes.
    switch (c.fault) {
    case Fault::ServerKilled:
        server.kill();
        break;
    case Fault::ServerEnded:
        server.pactl("exit");
        EXPECT_TRUE(server.waitForEnd());
        break;
    case Fault::SinkUnloaded:
        server.pactl("unload-module module-null-sink");
        break;
    case Fault::SinkSuspended:
        server.pactl("suspend-sink show 1");
        break;
    }
    const double gone = now();
    const std::string lostLine =
        "the sound device was lost (pulseaudio, the default output): the show goes on without sound and will "
        "reconnect\n";
    if (lost) {
        sound.reset();
        ASSERT_TRUE(show.waitForOutput(lostLine, seconds(5))) << show.output();
        // The next 20 seconds on the clock: at the song's rate, never held.
        ASSERT_TRUE(VirtualScreen::waitUntil(seconds(40), [&] {
            const std::vector<ClockLine> lines = clockLines(show.output());
            return !show.running() || (!lines.empty() && lines.back().time >= gone + 21.0);
        }));
        ASSERT_TRUE(show.running()) << show.output();
        const std::string out = show.output();
        const size_t lostAt = out.find(lostLine);
        std::vector<ClockLine> during;
        const std::vector<ClockLine> lines = clockLines(out);
        const ClockLine* lastHeard = nullptr;
        for (const ClockLine& l : lines) {
            if (l.at > lostAt)
                during.push_back(l);
            else
                lastHeard = &l;
        }
        ASSERT_GE(during.size(), 19u) << out;
        ASSERT_NE(lastHeard, nullptr) << out;
        for (size_t i = 0; i < during.size(); ++i) {
            EXPECT_EQ(during[i].output, "clock") << out;
            if (i > 0) {
                EXPECT_GT(during[i].sample, during[i - 1].sample) << out;
            }
        }
        const ClockLine& first = during.front();
        const ClockLine& last = during.back();
        const double rate = static_cast<double>(last.sample - first.sample) / (last.time - first.time);
        EXPECT_GE(last.time - first.time, 19.0);
        EXPECT_NEAR(rate, Rate, Rate * 0.005) << out;
        // No jump where the clock took over from the last sample heard.
        const double jump =
            static_cast<double>(first.sample - lastHeard->sample) / Rate - (first.time - lastHeard->time);
        EXPECT_LT(std::fabs(jump), 0.25) << out;
        std::printf("clock while lost: %.1f samples a second over %.1f s; at the hand-over %+.0f ms\n", rate,
                    last.time - first.time, jump * 1000);
    } else {
        std::this_thread::sleep_for(seconds(5));
    }

    // The sound comes back.
    switch (c.fault) {
    case Fault::ServerKilled:
    case Fault::ServerEnded:
        ASSERT_TRUE(server.start()) << server.log();
        break;
    case Fault::SinkUnloaded:
        ASSERT_TRUE(server.loadSink()) << server.log();
        break;
    case Fault::SinkSuspended:
        break;
    }
    if (lost)
        sound = std::make_unique<SinkRecorder>(server.server());
    ASSERT_TRUE(server.wake()) << server.log();
    const double back = now();
    const size_t from = lost ? 0 : sound->size();
    if (lost) {
        EXPECT_TRUE(
            show.waitForOutput("the sound device is back (pulseaudio, the default output): the sound goes on "
                               "from the moment shown\n",
                               seconds(3)))
            << show.output();
    } else {
        EXPECT_EQ(show.output().find(lostLine), std::string::npos) << show.output();
    }
    // Two beeps heard at least.
    ASSERT_TRUE(VirtualScreen::waitUntil(seconds(20), [&] {
        const long s = sound->firstAbove(from, 100);
        return !show.running() ||
               (s >= 0 && sound->size() > static_cast<size_t>(s) + static_cast<size_t>(2.5 * PatternSamples));
    })) << show.output();
    ASSERT_TRUE(show.running()) << show.output();
    const size_t resumed = static_cast<size_t>(sound->firstAbove(from, 100));
    const double latency = sound->timeOf(resumed) - back;
    EXPECT_LT(latency, 2.0);
    EXPECT_GT(sound->rms(resumed, sound->size()), 100.0);
    const std::vector<double> after =
        beepOffsets(*sound, clockLines(show.output()), resumed + static_cast<size_t>(0.05 * Rate), threshold);
    EXPECT_GE(after.size(), 2u) << show.output();
    for (double o : after)
        EXPECT_LT(std::fabs(o), InStep) << "sound after picture, after: " << describe(after);
    std::printf("sound back at the sink %.0f ms after it was given back; beeps after, sound after picture: %s\n",
                latency * 1000, describe(after).c_str());

    // Esc ends the show as ever.
    std::system(
        screen.x("xdotool search --onlyvisible --name '^Orvanth$' windowfocus key Escape 2>/dev/null").c_str());
    ASSERT_TRUE(show.waitForEnd(seconds(30))) << show.output();
    EXPECT_EQ(show.signalNumber(), 0) << show.output();
    EXPECT_EQ(show.status(), 0) << show.output();
    EXPECT_NE(show.output().find("Orvanth at "), std::string::npos) << show.output();
}

INSTANTIATE_TEST_SUITE_P(Faults, LiveSound,
                         ::testing::Values(SoundCase{"ServerKilled", Fault::ServerKilled},
                                           SoundCase{"ServerEnded", Fault::ServerEnded},
                                           SoundCase{"OnlySinkUnloaded", Fault::SinkUnloaded},
                                           SoundCase{"SinkSuspendedFiveSeconds", Fault::SinkSuspended}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) { return info.param.name; });

// No sound server at the socket named, none in the runtime folder, and SDL
// left to try its drivers: the dialogue says why in one line and offers
// only the silent device, with nothing from the libraries on the way.
TEST(LiveSoundDialogue, WithoutServerOrCardOnlyTheSilentDeviceIsOfferedAndWhy)
{
    ScratchDirectory scratch(false);
    ASSERT_TRUE(writeBytes(scratch.path() + "/(velkora.xm", beepingSong()));
    ASSERT_TRUE(writeBytes(scratch.path() + "/orvanth.dat", readBytes(defaultDataDirectory() + "/orvanth.dat")));
    const std::string socket = scratch.path() + "/no-server";
    const std::string server = "unix:" + socket;
    ChildProcess show(showBinary(), {"x"}, scratch.path(), "0\n",
                      {{"DISPLAY", nullptr},
                       {"WAYLAND_DISPLAY", nullptr},
                       {"SDL_AUDIODRIVER", nullptr},
                       {"PULSE_SERVER", server.c_str()},
                       {"XDG_RUNTIME_DIR", scratch.path().c_str()},
                       {"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_TRUE(show.waitForEnd(seconds(30))) << show.output();
    EXPECT_EQ(show.status(), 3) << show.output();
    const std::string out = show.output();
    const std::string cards = readBytes("/proc/asound/cards");
    const bool noCard = cards.empty() || cards.find("no soundcards") != std::string::npos;
    const std::string why = noCard
                                ? "No sound device opens: no sound server answered and there is no sound card.\n"
                                : "No sound device opens: no sound server answered and ";
    const size_t at = out.find(why);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find("Sound output:\n  0  silent device (the music plays without sound)\nType a number", at),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
    EXPECT_EQ(out.find("  1  "), std::string::npos) << out;
}

}  // namespace
