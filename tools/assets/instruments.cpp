// instruments.cpp - synthesis of the default song's instruments.
//
// Drums are one-shot samples at 44.1 kHz: swept sines, filtered seeded noise
// and a bank of detuned square waves for the metal; everything with noise in
// it is low-passed below 10 kHz, so the top octave stays quiet. Tonal
// instruments are loops built additively from a sine table whose length is
// the loop length, so every partial closes exactly on the loop and the loop
// is seamless; detuned voices run a whole number of cycles more or fewer per
// loop. The melodic instruments carry one band-limited sample per octave
// range, so high notes do not alias, and roll their upper partials off so
// they stay warm.
#include "tools/assets/instruments.h"

#include "tools/assets/detmath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DrumRate = 44100.0;
constexpr double MiddleC = 261.6255653005986;  // what C-4 sounds like

std::vector<int16_t> toFrames(const std::vector<double>& wave, double peak)
{
    double maxAbs = 0.0;
    for (double v : wave)
        maxAbs = std::max(maxAbs, std::fabs(v));
    double scale = maxAbs > 0.0 ? peak * 32767.0 / maxAbs : 0.0;
    std::vector<int16_t> frames(wave.size());
    for (size_t i = 0; i < wave.size(); i++) {
        double v = wave[i] * scale;
        frames[i] = int16_t(v < 0 ? v - 0.5 : v + 0.5);
    }
    return frames;
}

double softClip(double x)
{  // tanh
    double e = detExp(2.0 * x);
    return (e - 1.0) / (e + 1.0);
}

XmInstrument oneShot(const char* name, std::vector<double> wave, uint8_t volume, uint8_t panning)
{
    // A short fade at the very end so the sample stops without a click.
    size_t fade = std::min<size_t>(wave.size(), 256);
    for (size_t i = 0; i < fade; i++)
        wave[wave.size() - 1 - i] *= double(i) / double(fade);
    XmInstrument ins;
    ins.name = name;
    XmSample s;
    s.name = name;
    s.frames = toFrames(wave, 0.97);
    s.volume = volume;
    s.panning = panning;
    tuneXmSample(s, DrumRate);
    ins.samples.push_back(s);
    return ins;
}

// One-pole filters over a whole buffer.
void lowPass(std::vector<double>& w, double cutoff, double rate)
{
    double a = 1.0 - detExp(-2.0 * DetPi * cutoff / rate);
    double y = 0.0;
    for (double& v : w) {
        y = y + a * (v - y);
        v = y;
    }
}
// Two poles: -12 dB an octave above the cutoff.
void lowPass2(std::vector<double>& w, double cutoff, double rate)
{
    lowPass(w, cutoff, rate);
    lowPass(w, cutoff, rate);
}
void highPass(std::vector<double>& w, double cutoff, double rate)
{
    std::vector<double> low = w;
    lowPass(low, cutoff, rate);
    for (size_t i = 0; i < w.size(); i++)
        w[i] = w[i] - low[i];
}

std::vector<double> noise(size_t n, uint64_t seed)
{
    DetRandom r(seed);
    std::vector<double> w(n);
    for (double& v : w)
        v = r.bipolar();
    return w;
}

XmInstrument makeKick()
{
    size_t n = size_t(0.42 * DrumRate);
    std::vector<double> w(n);
    std::vector<double> click = noise(n, 11);
    lowPass(click, 3000.0, DrumRate);
    double phase = 0.0;
    for (size_t i = 0; i < n; i++) {
        double t = double(i) / DrumRate;
        double f = 44.0 + 120.0 * detExp(-t / 0.03) + 40.0 * detExp(-t / 0.004);
        phase = phase + 2.0 * DetPi * f / DrumRate;
        double body = detSin(phase) * detExp(-t / 0.22) * std::min(1.0, t / 0.0015);
        double tick = click[i] * 2.5 * detExp(-t / 0.003);
        w[i] = softClip(1.6 * body + tick);
    }
    return oneShot("kick", w, 64, 128);
}

XmInstrument makeSnare()
{
    size_t n = size_t(0.32 * DrumRate);
    std::vector<double> w(n);
    std::vector<double> hiss = noise(n, 23);
    highPass(hiss, 1000.0, DrumRate);
    lowPass2(hiss, 7000.0, DrumRate);
    double p1 = 0.0, p2 = 0.0;
    for (size_t i = 0; i < n; i++) {
        double t = double(i) / DrumRate;
        double f = 175.0 + 60.0 * detExp(-t / 0.01);
        p1 = p1 + 2.0 * DetPi * f / DrumRate;
        p2 = p2 + 2.0 * DetPi * (f * 1.73) / DrumRate;
        double tone = (detSin(p1) + 0.5 * detSin(p2)) * detExp(-t / 0.045);
        double rattle = hiss[i] * 2.0 * detExp(-t / 0.07);
        w[i] = softClip(1.3 * tone + rattle) * std::min(1.0, t / 0.0008);
    }
    return oneShot("snare", w, 48, 128);
}

// Six detuned squares through a high pass: the classic drum-machine metal.
std::vector<double> metal(size_t n, uint64_t seed)
{
    const double freqs[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    std::vector<double> w(n);
    std::vector<double> hiss = noise(n, seed);
    for (size_t i = 0; i < n; i++) {
        double t = double(i) / DrumRate, v = 0.0;
        for (double f : freqs) {
            double cycles = t * f * 2.17;
            v = v + ((cycles - std::floor(cycles)) < 0.5 ? 1.0 : -1.0);
        }
        w[i] = v / 6.0 * 0.6 + hiss[i] * 0.5;
    }
    highPass(w, 4500.0, DrumRate);
    highPass(w, 4500.0, DrumRate);
    lowPass2(w, 9000.0, DrumRate);
    return w;
}

XmInstrument makeHat(const char* name, double seconds, double decay, uint64_t seed, uint8_t volume)
{
    size_t n = size_t(seconds * DrumRate);
    std::vector<double> w = metal(n, seed);
    for (size_t i = 0; i < n; i++) {
        double t = double(i) / DrumRate;
        w[i] = w[i] * detExp(-t / decay) * std::min(1.0, t / 0.0005);
    }
    return oneShot(name, w, volume, 160);
}

XmInstrument makeCrash()
{
    size_t n = size_t(2.4 * DrumRate);
    std::vector<double> w = metal(n, 41);
    std::vector<double> wash = noise(n, 43);
    highPass(wash, 3000.0, DrumRate);
    for (size_t i = 0; i < n; i++) {
        double t = double(i) / DrumRate;
        w[i] = (w[i] * 0.6 + wash[i] * 0.5) * detExp(-t / 0.5) * std::min(1.0, t / 0.002);
    }
    lowPass2(w, 8500.0, DrumRate);
    return oneShot("crash", w, 34, 96);
}

XmInstrument makeTom()
{
    size_t n = size_t(0.5 * DrumRate);
    std::vector<double> w(n);
    std::vector<double> hit = noise(n, 59);
    lowPass(hit, 2500.0, DrumRate);
    double phase = 0.0;
    for (size_t i = 0; i < n; i++) {
        double t = double(i) / DrumRate;
        double f = 110.0 + 50.0 * detExp(-t / 0.05);
        phase = phase + 2.0 * DetPi * f / DrumRate;
        w[i] = detSin(phase) * detExp(-t / 0.16) + hit[i] * 0.6 * detExp(-t / 0.01);
    }
    XmInstrument ins = oneShot("tom", w, 56, 128);
    return ins;
}

// A loop of `cycles` periods of `period` frames built from partials: for
// each voice (a cycle count within the loop, so detuned voices stay
// periodic) partial k has amplitude amp(k). Partials above maxPartial are
// left out so the sample stays band-limited on the notes it serves.
template <class Amp>
std::vector<double> additiveLoop(int period, int cycles, const std::vector<int>& voiceCycles, int maxPartial,
                                 Amp amp)
{
    int length = period * cycles;
    std::vector<double> table(static_cast<size_t>(length));
    for (int i = 0; i < length; i++)
        table[size_t(i)] = detSin(2.0 * DetPi * double(i) / double(length));
    std::vector<double> w(size_t(length), 0.0);
    int voiceIndex = 0;
    for (int vc : voiceCycles) {
        // Each voice starts at its own phase so they do not add up in a spike.
        int offset = (length / 7) * voiceIndex;
        for (int k = 1; k <= maxPartial && k * vc < length / 2; k++) {
            double a = amp(k);
            long step = long(k) * vc;
            long index = (long(offset) * k) % length;
            for (int i = 0; i < length; i++) {
                w[size_t(i)] = w[size_t(i)] + a * table[size_t(index)];
                index = index + step;
                if (index >= length)
                    index = index % length;
            }
        }
        voiceIndex++;
    }
    return w;
}

// A tonal instrument from one sample per key range; lowestNote[i] is the
// first XM note (1-96) that sample i serves.
XmInstrument tonal(const char* name, std::vector<XmSample> samples, const std::vector<int>& lowestNote)
{
    XmInstrument ins;
    ins.name = name;
    for (int note = 1; note <= 96; note++) {
        uint8_t index = 0;
        for (size_t i = 0; i < lowestNote.size(); i++)
            if (note >= lowestNote[i])
                index = uint8_t(i);
        ins.keymap[note - 1] = index;
    }
    ins.samples = std::move(samples);
    return ins;
}

XmSample loopSample(const char* name, const std::vector<double>& wave, int period, uint8_t volume, uint8_t panning,
                    double peak)
{
    XmSample s;
    s.name = name;
    s.frames = toFrames(wave, peak);
    s.loop = XmForwardLoop;
    s.loopStart = 0;
    s.loopLength = uint32_t(s.frames.size());
    s.volume = volume;
    s.panning = panning;
    tuneXmSample(s, MiddleC * period);
    return s;
}

// Highest partial that stays below `ceiling` Hz on the top note of a range
// (note given as semitones above C-4).
int partialsBelow(double ceiling, int topSemitonesAboveC4)
{
    double top = MiddleC * detPow2(double(topSemitonesAboveC4) / 12.0);
    return std::max(1, int(ceiling / top));
}

XmInstrument makeBass()
{
    // Warm saw with a sine an octave below; the cycle is written for C-4.
    std::vector<XmSample> samples;
    const int period = 512;
    auto amp = [](int k) {
        double rolloff = 1.0 / (1.0 + (double(k) / 7.0) * (double(k) / 7.0));
        return rolloff / double(k);
    };
    std::vector<double> saw = additiveLoop(period, 1, {1}, 48, amp);
    // Sub-octave sine: half a cycle would break the loop, so the loop holds
    // two cycles of the saw and one of the sub.
    std::vector<double> twoSaw(size_t(period) * 2);
    for (int i = 0; i < period * 2; i++)
        twoSaw[size_t(i)] = saw[size_t(i % period)] + 0.55 * detSin(2.0 * DetPi * double(i) / double(period * 2));
    XmSample s = loopSample("bass", twoSaw, period, 64, 128, 0.9);
    samples.push_back(s);
    XmInstrument ins = tonal("bass", samples, {1});
    ins.volumeEnvelope.points = {{0, 64}, {3, 60}, {16, 46}, {40, 38}};
    ins.volumeEnvelope.sustain = 3;
    ins.fadeout = 2400;
    return ins;
}

// A band-limited loop instrument: one sample per key range (first and last
// XM note), each with the partials that stay below `ceiling` Hz on the
// range's top note (never above `topNote`, the highest note the song gives
// the instrument).
struct KeyRange {
    int first, last;
};

template <class Amp>
XmInstrument rangedLoops(const char* name, int period, int cycles, const std::vector<int>& voices,
                         const std::vector<KeyRange>& ranges, double ceiling, int topNote, Amp amp)
{
    std::vector<XmSample> samples;
    std::vector<int> lowest;
    for (const KeyRange& r : ranges) {
        int top = std::min(r.last, topNote) - XmNoteC4;
        int partials = std::min(period / 2 - 1, partialsBelow(ceiling, top));
        std::vector<double> w = additiveLoop(period, cycles, voices, partials, amp);
        samples.push_back(loopSample(name, w, period, 64, 128, 0.9));
        lowest.push_back(r.first);
    }
    return tonal(name, samples, lowest);
}

XmInstrument makeLead()
{
    // Two saws 8 cents apart plus a touch of square, its top rolled off
    // from the fourth partial on: round, not buzzy.
    auto amp = [](int k) {
        double saw = 1.0 / double(k);
        double square = (k % 2) ? 0.6 / double(k) : 0.0;
        double x = double(k) / 4.0;
        return (saw + square) / (1.0 + x * x * x);
    };
    XmInstrument ins = rangedLoops("lead", 128, 200, {200, 201}, {{1, 59}, {60, 71}, {72, 96}}, 8000.0, 96, amp);
    ins.volumeEnvelope.points = {{0, 0}, {2, 64}, {10, 52}, {30, 46}};
    ins.volumeEnvelope.sustain = 3;
    ins.fadeout = 900;
    ins.vibratoType = 0;
    ins.vibratoSweep = 40;
    ins.vibratoDepth = 3;
    ins.vibratoRate = 12;
    return ins;
}

XmInstrument makePad()
{
    // Three saws spread over about 10 cents, soft top end, slow swell; the
    // pad never plays above C-5.
    auto amp = [](int k) {
        double rolloff = 1.0 / (1.0 + (double(k) / 5.0) * (double(k) / 5.0) * (double(k) / 5.0));
        return rolloff / double(k);
    };
    XmInstrument ins =
        rangedLoops("pad", 128, 200, {199, 200, 201}, {{1, 59}, {60, 96}}, 6000.0, XmNoteC4 + 12, amp);
    ins.volumeEnvelope.points = {{0, 0}, {24, 64}, {60, 54}, {120, 50}};
    ins.volumeEnvelope.sustain = 3;
    // A slow drift about the channel's place, two bars a swing.
    ins.panningEnvelope.points = {{0, 32}, {96, 42}, {192, 32}, {288, 22}, {384, 32}};
    ins.panningEnvelope.loopStart = 0;
    ins.panningEnvelope.loopEnd = 4;
    ins.fadeout = 220;
    ins.vibratoType = 0;
    ins.vibratoSweep = 0;
    ins.vibratoDepth = 2;
    ins.vibratoRate = 5;
    return ins;
}

XmInstrument makeChip()
{
    // Band-limited 25 % pulse with its top rolled off: the arpeggio voice.
    auto amp = [](int k) {
        double x = double(k) / 6.0;
        return detSin(DetPi * double(k) * 0.25) / double(k) / (1.0 + x * x * x);
    };
    XmInstrument ins = rangedLoops("chip", 64, 4, {4}, {{1, 71}, {72, 96}}, 8000.0, 96, amp);
    ins.volumeEnvelope.points = {{0, 64}, {4, 44}, {14, 30}, {40, 22}};
    ins.volumeEnvelope.sustain = 3;
    ins.fadeout = 3000;
    return ins;
}

// The chip again, swept from left to right over each held note.
XmInstrument makeSweptChip()
{
    XmInstrument ins = makeChip();
    ins.name = "swept chip";
    ins.panningEnvelope.points = {{0, 8}, {18, 56}};
    return ins;
}

XmInstrument makeBell()
{
    // Harmonic body that loops, preceded by an inharmonic strike that dies
    // out before the loop begins.
    const int period = 128, cycles = 64;
    const int strike = period * 48;  // 48 cycles of attack, about 0.18 s at C-4
    const double partials[5][2] = {{1, 1.0}, {2, 0.35}, {3, 0.12}, {4, 0.10}, {6, 0.04}};
    const double metalParts[3][2] = {{2.76, 0.5}, {5.40, 0.25}, {8.93, 0.12}};
    std::vector<double> w(size_t(strike + period * cycles));
    for (size_t i = 0; i < w.size(); i++) {
        double x = 2.0 * DetPi * double(i) / double(period), v = 0.0;
        for (auto& p : partials)
            v = v + p[1] * detSin(x * p[0]);
        if (i < size_t(strike)) {
            double fade = 1.0 - double(i) / double(strike);
            fade = fade * fade * fade;
            for (auto& p : metalParts)
                v = v + p[1] * fade * detSin(x * p[0]);
        }
        w[i] = v;
    }
    XmSample s;
    s.name = "bell";
    s.frames = toFrames(w, 0.9);
    s.loop = XmForwardLoop;
    s.loopStart = uint32_t(strike);
    s.loopLength = uint32_t(period * cycles);
    s.volume = 64;
    s.panning = 128;
    tuneXmSample(s, MiddleC * period);
    XmInstrument ins = tonal("bell", {s}, {1});
    ins.volumeEnvelope.points = {{0, 64}, {6, 44}, {24, 26}, {64, 14}, {140, 6}, {260, 0}};
    ins.fadeout = 1200;
    return ins;
}

}  // namespace

std::vector<XmInstrument> makeSongInstruments()
{
    std::vector<XmInstrument> list;
    list.push_back(makeKick());
    list.push_back(makeSnare());
    list.push_back(makeHat("closed hat", 0.09, 0.022, 31, 44));
    list.push_back(makeHat("open hat", 0.5, 0.14, 37, 40));
    list.push_back(makeCrash());
    list.push_back(makeTom());
    list.push_back(makeBass());
    list.push_back(makeLead());
    list.push_back(makePad());
    list.push_back(makeChip());
    list.push_back(makeBell());
    list.push_back(makeSweptChip());
    return list;
}
