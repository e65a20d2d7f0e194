// xm_writer.cpp - serialises an XmModule into the bytes of an XM file.
//
// Layout: the 60-byte file header and the 276-byte song header, then every
// pattern (9-byte header and packed cells), then every instrument (263-byte
// header, 40-byte sample headers, delta-encoded 16-bit sample data).
#include "tools/assets/xm_writer.h"

#include "tools/assets/detmath.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Everything is appended front to back to one byte vector, so the order of the put calls is the
// file layout and no field is patched afterwards. writeXmModule checks the module-wide limits
// first; the pattern and instrument writers then check their own part as they reach it and throw
// std::invalid_argument, which discards the partial output. makeFastTestModule sends a small
// module built in code down the same path, after tuneXmSample has set its sample's pitch.
void put8(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v));
}
// Low byte first and only the low 16 bits kept: 0x0104 becomes 04 01.
void put16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}
void putText(std::vector<uint8_t>& out, const std::string& s, size_t length, char pad)
{
    // A longer string is cut and a shorter one padded, so the field keeps its width; text that
    // fills it has no terminator.
    for (size_t i = 0; i < length; i++)
        out.push_back(uint8_t(i < s.size() ? s[i] : pad));
}

void putPattern(std::vector<uint8_t>& out, const XmPattern& p, int channels)
{
    if (p.channels != channels || p.rows < 1 || p.rows > 256 ||
        p.cells.size() != size_t(p.rows) * size_t(p.channels))
        throw std::invalid_argument("pattern shape does not match the module");
    std::vector<uint8_t> packed;
    bool empty = true;
    for (const XmCell& c : p.cells) {
        // Bit 7 marks a packed cell and the low bits tell which fields follow. Note 49 with
        // instrument 1 alone gives 83 31 01.
        uint8_t mask = 0x80;
        if (c.note)
            mask |= 1;
        if (c.instrument)
            mask |= 2;
        if (c.volume)
            mask |= 4;
        if (c.effect)
            mask |= 8;
        if (c.param)
            mask |= 16;
        if (mask != 0x80)
            empty = false;
        // The plain form has no mask, so it relies on the note (1 to 97) staying below 0x80 to be
        // told from one.
        if (mask == 0x9F) {  // everything present: the plain five bytes are shorter
            packed.insert(packed.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
            continue;
        }
        packed.push_back(mask);
        if (c.note)
            packed.push_back(c.note);
        if (c.instrument)
            packed.push_back(c.instrument);
        if (c.volume)
            packed.push_back(c.volume);
        if (c.effect)
            packed.push_back(c.effect);
        if (c.param)
            packed.push_back(c.param);
    }
    // Without this an empty pattern would still cost one 0x80 byte per cell; a packed size of 0
    // stands for the whole empty pattern.
    if (empty)
        packed.clear();
    // The header length counts itself: 4 + 1 + 2 + 2 bytes.
    put32(out, 9);
    put8(out, 0);
    put16(out, p.rows);
    // Fits 16 bits, since a cell takes at most 5 bytes: 256 rows of 32 channels make 40960.
    put16(out, int(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
}

void putEnvelope(std::vector<uint8_t>& out, const XmEnvelope& e)
{
    if (e.points.size() > 12)
        throw std::invalid_argument("envelope with more than 12 points");
    // All 12 slots are written whatever the point count, because the fields after them sit at
    // fixed offsets.
    for (size_t i = 0; i < 12; i++) {
        if (i < e.points.size()) {
            put16(out, e.points[i].first);
            put16(out, e.points[i].second);
        } else {
            put16(out, 0);
            put16(out, 0);
        }
    }
}

int envelopeType(const XmEnvelope& e)
{
    if (e.points.empty())
        return 0;
    // Bit 0 switches the envelope on, bit 1 the sustain, bit 2 the loop, which needs both ends.
    // Points with a sustain but no loop give 3.
    int type = 1;
    if (e.sustain >= 0)
        type |= 2;
    if (e.loopStart >= 0 && e.loopEnd >= 0)
        type |= 4;
    return type;
}

void putInstrument(std::vector<uint8_t>& out, const XmInstrument& ins)
{
    if (ins.samples.empty() || ins.samples.size() > 16)
        throw std::invalid_argument("an instrument needs 1 to 16 samples");
    // Covers everything up to and including the 22 reserved zero bytes, but not the sample
    // headers.
    put32(out, 263);
    putText(out, ins.name, 22, '\0');
    put8(out, 0);
    put16(out, int(ins.samples.size()));
    put32(out, 40);
    for (int i = 0; i < 96; i++)
        put8(out, ins.keymap[i]);
    putEnvelope(out, ins.volumeEnvelope);
    putEnvelope(out, ins.panningEnvelope);
    put8(out, int(ins.volumeEnvelope.points.size()));
    put8(out, int(ins.panningEnvelope.points.size()));
    const XmEnvelope* envs[2] = {&ins.volumeEnvelope, &ins.panningEnvelope};
    for (const XmEnvelope* e : envs) {
        // An index of -1 is stored as 0; the type byte written below tells that it is unused.
        put8(out, std::max(e->sustain, 0));
        put8(out, std::max(e->loopStart, 0));
        put8(out, std::max(e->loopEnd, 0));
    }
    put8(out, envelopeType(ins.volumeEnvelope));
    put8(out, envelopeType(ins.panningEnvelope));
    put8(out, ins.vibratoType);
    put8(out, ins.vibratoSweep);
    put8(out, ins.vibratoDepth);
    put8(out, ins.vibratoRate);
    put16(out, ins.fadeout);
    for (int i = 0; i < 22; i++)
        put8(out, 0);

    for (const XmSample& s : ins.samples) {
        uint32_t length = uint32_t(s.frames.size());
        // Loop fields left set on an unlooped sample are ignored, so they can't fail the range
        // check.
        uint32_t loopStart = s.loop == XmNoLoop ? 0 : s.loopStart;
        uint32_t loopLength = s.loop == XmNoLoop ? 0 : s.loopLength;
        if (loopStart + loopLength > length)
            throw std::invalid_argument("sample loop beyond its end");
        // The file counts bytes, two per frame: 64 frames are stored as 128.
        put32(out, length * 2);
        put32(out, loopStart * 2);
        put32(out, loopLength * 2);
        put8(out, s.volume);
        put8(out, uint8_t(s.finetune));
        // Bit 4 marks 16-bit data. A loop of length 0 is written as no loop; a forward loop gives
        // 0x11.
        put8(out, (loopLength ? s.loop : 0) | 0x10);
        put8(out, s.panning);
        put8(out, uint8_t(s.relativeNote));
        put8(out, 0);
        putText(out, s.name, 22, '\0');
    }
    // A second pass, because the data of all samples follows the last sample header.
    for (const XmSample& s : ins.samples) {
        int16_t previous = 0;
        for (int16_t v : s.frames) {
            // The difference wraps modulo 65536, which the reader's addition undoes: from 30000 to
            // -30000 is stored as 5536. Each sample starts again from 0.
            put16(out, uint16_t(uint16_t(v) - uint16_t(previous)));
            previous = v;
        }
    }
}

}  // namespace

std::vector<uint8_t> writeXmModule(const XmModule& m)
{
    if (m.orders.empty() || m.orders.size() > 256 || m.patterns.size() > 256 || m.instruments.size() > 128 ||
        m.channels < 2 || m.channels > 32)
        throw std::invalid_argument("module outside the XM limits");
    for (uint8_t o : m.orders)
        if (o >= m.patterns.size())
            throw std::invalid_argument("order names a missing pattern");
    std::vector<uint8_t> out;
    putText(out, "Extended Module: ", 17, ' ');
    putText(out, m.name, 20, ' ');
    put8(out, 0x1A);
    putText(out, m.tracker, 20, ' ');
    put16(out, 0x0104);
    // Counted from this field on: 4 bytes, eight 16-bit values and the 256-byte order table.
    put32(out, 276);
    put16(out, int(m.orders.size()));
    put16(out, m.restart);
    put16(out, m.channels);
    put16(out, int(m.patterns.size()));
    put16(out, int(m.instruments.size()));
    put16(out, 1);  // linear frequency table
    put16(out, m.speed);
    put16(out, m.bpm);
    for (size_t i = 0; i < 256; i++)
        put8(out, i < m.orders.size() ? m.orders[i] : 0);
    for (const XmPattern& p : m.patterns)
        putPattern(out, p, m.channels);
    for (const XmInstrument& ins : m.instruments)
        putInstrument(out, ins);
    return out;
}

void tuneXmSample(XmSample& sample, double rateHz)
{
    // 8363 Hz is the rate at which C-4 plays untuned. A rate of about 16744 Hz lies 12.019
    // semitones above it, giving relative note 12 and finetune 2.
    double semitones = 12.0 * detLog2(rateHz / 8363.0);
    // Rounding down keeps the fraction non-negative below 8363 Hz too: 8000 Hz is -0.768
    // semitones, stored as note -1 and finetune 30.
    double whole = std::floor(semitones);
    int fine = int((semitones - whole) * 128.0 + 0.5);
    int note = int(whole);
    // A fraction that rounds up to a full semitone would overflow int8_t, so it carries into the
    // note.
    if (fine >= 128) {
        fine -= 128;
        note += 1;
    }
    sample.relativeNote = int8_t(note);
    sample.finetune = int8_t(fine);
}

std::vector<uint8_t> makeFastTestModule()
{
    XmModule m;
    m.name = "fast test";
    m.channels = 2;
    m.speed = 1;
    m.bpm = 255;
    m.patterns.emplace_back(1, 2);
    m.patterns.emplace_back(1, 2);
    XmCell& first = m.patterns[0].at(0, 0);
    first.note = XmNoteC4;
    first.instrument = 1;
    // The volume column is offset by 0x10, so this sets volume 16 in place of the sample's own 32.
    first.volume = 0x10 + 16;
    m.orders.push_back(0);
    // The remaining orders share the empty pattern 1, so the first note is never retriggered or
    // released and its loop keeps sounding.
    for (int i = 1; i < 33; i++)
        m.orders.push_back(1);

    XmInstrument ins;
    ins.name = "quiet sine";
    XmSample s;
    s.name = "sine";
    const int period = 64;
    // Exactly one period, so the loop's end runs into its start without a jump.
    for (int i = 0; i < period; i++)
        s.frames.push_back(int16_t(4000.0 * detSin(2.0 * DetPi * i / period)));
    s.loop = XmForwardLoop;
    s.loopStart = 0;
    s.loopLength = period;
    s.volume = 32;
    // At 64 frames a period this rate makes the sine sound at 261.63 Hz on C-4.
    tuneXmSample(s, 261.6255653 * period);
    ins.samples.push_back(s);
    m.instruments.push_back(ins);
    return writeXmModule(m);
}
