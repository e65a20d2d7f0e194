// xm_writer.h - writes FastTracker 2 extended modules (XM, version 0x0104).
//
// A module is built in memory as plain structs (header values, the order
// list, patterns of note cells, instruments with envelopes and 16-bit
// samples) and serialised by writeXmModule into the exact bytes of an .xm
// file: packed patterns and delta-encoded sample data, little-endian, the
// linear frequency table. The default song and the short test module of the
// driver's end-to-end tests are both made with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t XmKeyOff = 97;  // note value that releases the playing note
constexpr int XmNoteC4 = 49;      // note value of C-4 (1 is C-0)

struct XmCell {
    uint8_t note = 0;        // 0 none, 1-96 C-0..B-7, 97 key-off
    uint8_t instrument = 0;  // 0 none, 1-128
    uint8_t volume = 0;      // volume column: 0x10-0x50 set volume 0-64, ...
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;
    int channels = 0;
    std::vector<XmCell> cells;  // rows * channels, row after row

    XmPattern() = default;
    XmPattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(size_t(rowCount) * channelCount)
    {}
    XmCell& at(int row, int channel) { return cells[size_t(row) * channels + channel]; }
    const XmCell& at(int row, int channel) const { return cells[size_t(row) * channels + channel]; }
};

enum XmLoopType : uint8_t { XmNoLoop = 0, XmForwardLoop = 1, XmPingPongLoop = 2 };

struct XmSample {
    std::string name;
    std::vector<int16_t> frames;  // 16-bit mono sample data
    uint32_t loopStart = 0;       // in frames
    uint32_t loopLength = 0;      // in frames; 0 = no loop
    XmLoopType loop = XmNoLoop;
    uint8_t volume = 64;      // 0-64
    int8_t finetune = 0;      // 1/128 semitone
    uint8_t panning = 128;    // 0-255, 128 centre
    int8_t relativeNote = 0;  // semitones added to the played note
};

struct XmEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points;  // (tick, value 0-64), at most 12
    int sustain = -1;                                   // point index, -1 none
    int loopStart = -1;                                 // point indices, -1 none
    int loopEnd = -1;
};

struct XmInstrument {
    std::string name;
    std::vector<XmSample> samples;  // 1 to 16
    uint8_t keymap[96] = {};        // sample index per note
    XmEnvelope volumeEnvelope;      // used when it has points
    XmEnvelope panningEnvelope;
    uint8_t vibratoType = 0;  // 0 sine, 1 square, 2 ramp down, 3 ramp up
    uint8_t vibratoSweep = 0;
    uint8_t vibratoDepth = 0;
    uint8_t vibratoRate = 0;
    uint16_t fadeout = 0;  // 0-4095, after key-off
};

struct XmModule {
    std::string name;  // up to 20 characters
    std::string tracker = "FastTracker v2.00";
    int channels = 8;  // even, 2-32
    int speed = 6;     // ticks per row
    int bpm = 125;
    int restart = 0;
    std::vector<uint8_t> orders;  // pattern number per song position
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// The bytes of the .xm file.
std::vector<uint8_t> writeXmModule(const XmModule& module);

// Relative note and finetune so that the sample, recorded at rateHz, sounds
// at its own pitch when played on C-4.
void tuneXmSample(XmSample& sample, double rateHz);

// The short module of the driver's end-to-end tests: 33 orders of one-row
// patterns (so order 32 row 0 is MusicPosition 2048, inside the timeline's
// end range 2016-2079) at speed 1 and 255 BPM, one quiet looped instrument
// sounding on the first row. One row lasts 2.5/255 s, so the whole song
// plays in about 0.33 s and the end range is reached after about 0.31 s.
std::vector<uint8_t> makeFastTestModule();
