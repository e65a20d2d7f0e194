// song.cpp - composes "Velkora", the default song.
//
// The song is written on one long grid of rows (33 orders of 64) and cut
// into patterns at the end. Each order has a plan: four chords (one per
// bar), a drum groove, a bass figure, an arpeggio figure, whether the pad
// plays, and the melodies of the lead and the bell as note:length text.
// Bass, pad and arpeggio are derived from the chords; the lead is echoed
// three rows later on its own channel, which gives the lead its space.
//
// Form (orders): 0-2 intro, 3 theme, 4 answer, 5 bridge, 6 build, 7 theme
// again; 8-9 driving arpeggios; 10-11 a fiery minor section; 12-15 a
// half-time interlude in C major; 16-24 alternate between a dreamy mood
// (seventh chords, no kick) and a bouncy chip mood; 25-28 the theme in full;
// 29-31 the ending, the last chord on order 31 row 0; 32 the fading tail.
#include "tools/assets/song.h"

#include "tools/assets/instruments.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Orders = 33;
constexpr int Rows = 64;
constexpr int TotalRows = Orders * Rows;

enum Channel {
    ChKick, ChSnare, ChHat, ChCrash, ChTom, ChBass, ChLead, ChEcho,
    ChArp, ChPad1, ChPad2, ChPad3, ChBell, ChBellEcho, ChannelCount
};

enum class Drums { None, Hats, Soft, Intro, Main, Four, Drive, Half, Build };
enum class Bass { None, Whole, Octaves, Drive, Sync, Half };
enum class Arp { None, Rolling, Chip };

struct OrderPlan {
    const char* chords;      // four chords, one per bar
    Drums drums;
    Bass bass;
    Arp arp;
    int padVolume;           // 0 = no pad
    const char* lead;        // melody, or nullptr
    int leadVolume;
    const char* bell;
    int bellVolume;
    bool crash;              // crash and accent on row 0
    bool fill;               // drum fill in the last eight rows
    uint8_t leadInstrument;  // InstrLead or InstrChip
};

// --- melodies -------------------------------------------------------------

const char* ThemeA = "A4:3 C5:3 E5:2 A5:4 G5:2 E5:2  F5:3 E5:3 C5:2 A4:6 C5:2 "
                     "G4:3 C5:3 E5:2 G5:4 F5:2 E5:2  D5:6 B4:2 G4:4 r:4";
const char* ThemeAnswer = "A4:3 C5:3 E5:2 A5:4 B5:2 C6:2  C6:3 B5:3 A5:2 F5:6 A5:2 "
                          "G5:3 F5:3 D5:2 B4:4 D5:2 F5:2  E5:6 D5:2 C5:2 B4:2 G#4:4";
const char* Bridge = "C6:6 A5:2 F5:4 A5:4  B5:6 G5:2 D5:4 G5:4 "
                     "B5:3 A5:3 G5:2 E5:4 G5:4  A5:10 r:2 E5:2 G5:2";
const char* Rise = "D5:2 F5:2 A5:2 F5:2 D5:2 F5:2 A5:2 C6:2  E5:2 G5:2 B5:2 G5:2 E5:2 G5:2 B5:2 D6:2 "
                   "F5:2 A5:2 C6:2 A5:2 F5:2 A5:2 C6:2 E6:2  D6:4 B5:4 G5:4 B5:2 D6:2";
const char* Counter = "E6:8 C6:8  C6:8 A5:8  G5:8 E6:8  D6:8 B5:8";
const char* IntroBells = "r:8 A5:2 C6:2 E6:4  r:8 A5:2 C6:2 F6:4  r:8 G5:2 C6:2 E6:4  r:8 G5:2 B5:2 D6:4";
const char* DriveBells = "E6:16  D6:16  C6:16  B5:16";
const char* DriveLead = "C6:6 B5:2 A5:8  B5:6 A5:2 G5:8  A5:6 G5:2 F5:8  G#5:8 B5:8";
const char* Fire1 = "D5:2 F5:2 A5:2 D6:4 C6:2 A5:2 F5:2  A#5:4 A5:2 F5:2 D5:4 F5:4 "
                    "G5:2 E5:2 C5:2 G5:4 E5:2 C5:2 E5:2  C#6:4 A5:4 E5:4 C#5:4";
const char* Fire2 = "D6:4 C6:2 A5:2 F5:4 A5:4  A#5:4 A5:2 F5:2 D5:8 "
                    "E5:2 G#5:2 B5:2 E6:6 D6:2 B5:2  G#5:8 E5:4 r:4";
const char* HalfBells = "E5:8 G5:8  D5:8 B4:8  C5:8 E5:8  A4:8 C5:8";
const char* HalfBellsHigh = "E6:8 G6:8  D6:8 B5:8  C6:8 E6:8  A5:8 C6:8";
const char* HalfLead1 = "E5:6 D5:2 C5:4 G5:4  D5:12 r:4  C5:4 E5:4 A5:4 G5:4  F5:8 A5:8";
const char* HalfLead2 = "G5:6 A5:2 G5:4 E5:4  D5:6 E5:2 G5:8  A5:6 G5:2 E5:4 C5:4  F5:4 E5:4 D5:4 C5:4";
const char* HalfLead3 = "E5:4 G5:4 C6:8  B5:4 G5:4 D5:8  C5:4 F5:4 A5:8  B5:2 C6:2 D6:2 B5:2 G5:8";
const char* DreamBells1 = "A5:6 G5:2 E5:8  G5:6 F5:2 D5:8  F5:6 E5:2 C5:8  E5:4 C5:4 A4:8";
const char* DreamBells2 = "C6:6 B5:2 A5:8  B5:6 A5:2 G5:8  A5:6 G5:2 F5:8  E5:4 G5:4 A5:8";
const char* DreamLead1 = "C6:8 B5:4 A5:4  B5:8 A5:4 G5:4  A5:8 G5:4 F5:4  E5:12 r:4";
const char* DreamLead2 = "A5:4 C6:4 E6:8  D6:4 B5:4 G5:8  C6:4 A5:4 F5:8  E5:16";
const char* Bounce1 = "A5:2 r:2 A5:2 C6:2 r:2 A5:2 G5:2 E5:2  G5:2 r:2 G5:2 B5:2 r:2 G5:2 D5:2 B4:2 "
                      "F5:2 r:2 F5:2 A5:2 r:2 C6:2 A5:2 F5:2  G5:2 A5:2 B5:2 D6:2 B5:4 G5:4";
const char* Bounce2 = "A5:2 r:2 A5:2 C6:2 r:2 A5:2 G5:2 E5:2  G5:2 r:2 G5:2 B5:2 r:2 G5:2 D5:2 B4:2 "
                      "F5:2 r:2 F5:2 A5:2 r:2 C6:2 A5:2 F5:2  G5:2 B5:2 D6:2 G6:2 D6:4 B5:4";
const char* BounceBells = "E6:4 r:4 E6:4 r:4  D6:4 r:4 D6:4 r:4  C6:4 r:4 C6:4 r:4  D6:4 r:4 B5:8";
const char* EndLead = "F5:4 E5:4 D5:8  G5:4 F5:4 E5:8  A5:4 G5:4 F5:4 C6:4  B5:8 G#5:8";
const char* EndBells = "A5:8 F5:8  B5:8 G5:8  C6:8 A5:8  B5:8 G#5:8";
const char* FinalLead = "A5:30 r:34";
const char* FinalBell = "A5:32 r:32";

// --- the plan -------------------------------------------------------------

const OrderPlan Plan[Orders] = {
    // intro (picture 1)
    {"Am F C G", Drums::None, Bass::None, Arp::Rolling, 34, nullptr, 0, nullptr, 0, false, false, InstrLead},
    {"Am F C G", Drums::Hats, Bass::Whole, Arp::Rolling, 38, nullptr, 0, IntroBells, 40, false, false, InstrLead},
    {"Am F C G", Drums::Intro, Bass::Octaves, Arp::Rolling, 40, nullptr, 0, IntroBells, 44, false, false, InstrLead},
    // theme (pictures 2-5, then 1 again)
    {"Am F C G", Drums::Main, Bass::Octaves, Arp::None, 36, ThemeA, 50, nullptr, 0, true, false, InstrLead},
    {"Am F G E", Drums::Main, Bass::Octaves, Arp::Rolling, 36, ThemeAnswer, 50, Counter, 26, true, false, InstrLead},
    {"F G Em Am", Drums::Main, Bass::Sync, Arp::Chip, 40, Bridge, 50, nullptr, 0, true, false, InstrLead},
    {"Dm Em F G", Drums::Build, Bass::Octaves, Arp::Rolling, 40, Rise, 48, nullptr, 0, true, true, InstrLead},
    {"Am F C G", Drums::Main, Bass::Octaves, Arp::Rolling, 36, ThemeA, 52, Counter, 34, true, true, InstrLead},
    // sphere tube: driving arpeggios
    {"Am G F E", Drums::Four, Bass::Drive, Arp::Chip, 30, nullptr, 0, DriveBells, 40, true, false, InstrLead},
    {"Am G F E", Drums::Four, Bass::Drive, Arp::Chip, 30, DriveLead, 46, DriveBells, 34, false, true, InstrLead},
    // flame panels
    {"Dm A# C A", Drums::Drive, Bass::Octaves, Arp::Rolling, 38, Fire1, 52, nullptr, 0, true, false, InstrLead},
    {"Dm A# E E", Drums::Drive, Bass::Octaves, Arp::Rolling, 38, Fire2, 52, nullptr, 0, false, true, InstrLead},
    // fractal pyramid: half time in C
    {"C G Am F", Drums::Half, Bass::Half, Arp::None, 44, nullptr, 0, HalfBells, 48, true, false, InstrLead},
    {"C G Am F", Drums::Half, Bass::Half, Arp::Rolling, 40, HalfLead1, 46, HalfBellsHigh, 30, false, false, InstrLead},
    {"C G Am F", Drums::Half, Bass::Half, Arp::Rolling, 40, HalfLead2, 48, HalfBellsHigh, 30, false, false, InstrLead},
    {"C G F G", Drums::Build, Bass::Octaves, Arp::Rolling, 40, HalfLead3, 48, nullptr, 0, false, true, InstrLead},
    // blue plasma (dreamy) and scroller (bouncy), alternating from order 20
    {"Fmaj7 Em7 Dm7 Am", Drums::Hats, Bass::Whole, Arp::Rolling, 44, nullptr, 0, nullptr, 0, true, false, InstrLead},
    {"Fmaj7 Em7 Dm7 Am", Drums::Soft, Bass::Whole, Arp::Rolling, 42, nullptr, 0, DreamBells1, 46, false, false, InstrLead},
    {"Fmaj7 Em7 Dm7 Am", Drums::Soft, Bass::Whole, Arp::Rolling, 40, DreamLead1, 40, nullptr, 0, false, false, InstrLead},
    {"Fmaj7 Em7 Dm7 Am", Drums::Soft, Bass::Whole, Arp::Rolling, 40, DreamLead2, 40, DreamBells1, 30, false, true, InstrLead},
    {"Am G F G", Drums::Four, Bass::Sync, Arp::Chip, 28, Bounce1, 44, nullptr, 0, true, false, InstrChip},
    {"Fmaj7 Em7 Dm7 Am", Drums::Soft, Bass::Whole, Arp::Rolling, 42, nullptr, 0, DreamBells2, 46, true, false, InstrLead},
    {"Am G F G", Drums::Four, Bass::Sync, Arp::Chip, 28, Bounce2, 44, BounceBells, 28, true, false, InstrChip},
    {"Fmaj7 Em7 Dm7 Am", Drums::Soft, Bass::Whole, Arp::Rolling, 40, DreamLead2, 40, DreamBells2, 30, true, false, InstrLead},
    {"Am G F G", Drums::Four, Bass::Sync, Arp::Chip, 28, Bounce2, 44, BounceBells, 28, true, true, InstrChip},
    // ring tube: the theme in full
    {"Am F C G", Drums::Main, Bass::Octaves, Arp::Rolling, 38, ThemeA, 52, Counter, 34, true, false, InstrLead},
    {"Am F G E", Drums::Main, Bass::Octaves, Arp::Chip, 38, ThemeAnswer, 52, Counter, 30, false, false, InstrLead},
    {"F G Em Am", Drums::Drive, Bass::Sync, Arp::Rolling, 40, Bridge, 52, nullptr, 0, true, false, InstrLead},
    {"Dm Em F G", Drums::Build, Bass::Octaves, Arp::Rolling, 40, Rise, 50, nullptr, 0, true, true, InstrLead},
    // the ending
    {"Am F C G", Drums::Half, Bass::Half, Arp::Rolling, 42, ThemeA, 46, Counter, 28, true, false, InstrLead},
    {"Dm Em F E", Drums::Half, Bass::Whole, Arp::Rolling, 42, EndLead, 46, EndBells, 30, false, true, InstrLead},
    {"Am Am Am Am", Drums::None, Bass::None, Arp::None, 46, FinalLead, 42, FinalBell, 44, true, false, InstrLead},
    {"Am Am Am Am", Drums::None, Bass::None, Arp::None, 0, nullptr, 0, nullptr, 0, false, false, InstrLead},
};

// --- notes and chords -----------------------------------------------------

// "C#5" -> XM note value (C-4 = 49).
int parseNote(const std::string& name) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note " + name);
    int semitone = semis[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') { semitone++; i++; }
    int octave = std::atoi(name.c_str() + i);
    return 1 + octave * 12 + semitone;
}

struct Chord {
    int root;                 // pitch class 0-11 (C = 0)
    std::vector<int> tones;   // intervals above the root
};

Chord parseChord(const std::string& s) {
    Chord c;
    c.root = parseNote(s.substr(0, (s.size() > 1 && s[1] == '#') ? 2 : 1) + "0") - 1;
    std::string quality = s.substr((s.size() > 1 && s[1] == '#') ? 2 : 1);
    if (quality == "") c.tones = {0, 4, 7};
    else if (quality == "m") c.tones = {0, 3, 7};
    else if (quality == "7") c.tones = {0, 4, 7, 10};
    else if (quality == "maj7") c.tones = {0, 4, 7, 11};
    else if (quality == "m7") c.tones = {0, 3, 7, 10};
    else throw std::invalid_argument("bad chord " + s);
    return c;
}

std::vector<Chord> chordsOf(const OrderPlan& plan) {
    std::istringstream in(plan.chords);
    std::vector<Chord> out;
    std::string word;
    while (in >> word) out.push_back(parseChord(word));
    if (out.size() != 4) throw std::invalid_argument("an order needs four chords");
    return out;
}

struct Grid {
    std::vector<XmCell> cells = std::vector<XmCell>(size_t(TotalRows) * ChannelCount);
    XmCell& at(int row, int ch) { return cells[size_t(row) * ChannelCount + ch]; }

    void note(int row, int ch, int note, uint8_t instrument, int volume) {
        if (row < 0 || row >= TotalRows) return;
        XmCell& c = at(row, ch);
        c.note = uint8_t(note);
        c.instrument = instrument;
        c.volume = uint8_t(0x10 + (volume < 0 ? 0 : volume > 64 ? 64 : volume));
    }
    void keyOff(int row, int ch) {
        if (row < 0 || row >= TotalRows) return;
        XmCell& c = at(row, ch);
        if (c.note == 0) { c.note = XmKeyOff; c.instrument = 0; c.volume = 0; }
    }
    void effect(int row, int ch, uint8_t type, uint8_t param) {
        if (row < 0 || row >= TotalRows) return;
        at(row, ch).effect = type;
        at(row, ch).param = param;
    }
};

// Places a note:length melody from row `start`; a note is released when a
// rest follows it. Returns the rows used.
int placeMelody(Grid& g, int start, int ch, const char* text, uint8_t instrument, int volume, int pan) {
    std::istringstream in(text);
    std::string token;
    int row = start;
    bool sounding = false;
    while (in >> token) {
        size_t colon = token.find(':');
        if (colon == std::string::npos) throw std::invalid_argument("bad melody token " + token);
        int length = std::atoi(token.c_str() + colon + 1);
        std::string name = token.substr(0, colon);
        if (name == "r") {
            if (sounding) g.keyOff(row, ch);
            sounding = false;
        } else {
            g.note(row, ch, parseNote(name), instrument, volume);
            if (pan >= 0) g.effect(row, ch, 0x8, uint8_t(pan));
            sounding = true;
        }
        row += length;
    }
    if (row - start != Rows) throw std::invalid_argument(std::string("melody is not one order long: ") + text);
    return row - start;
}

// Copies a channel's notes `delay` rows later onto another channel, softer.
void echo(Grid& g, int from, int to, int delay, int volumePercent, int pan, int firstRow, int lastRow) {
    for (int row = lastRow - 1; row >= firstRow; row--) {
        XmCell src = g.at(row, from);
        int target = row + delay;
        if (target >= TotalRows || src.note == 0) continue;
        if (src.note == XmKeyOff) { g.keyOff(target, to); continue; }
        int volume = (src.volume >= 0x10 ? src.volume - 0x10 : 64) * volumePercent / 100;
        g.note(target, to, src.note, src.instrument, volume);
        g.effect(target, to, 0x8, uint8_t(pan));
    }
}

// A note of the chord's root placed between E-1 and D#2 (bass register).
int bassRoot(const Chord& c) {
    int note = 1 + 12 * 1 + c.root;     // the root in octave 1
    if (c.root < 4) note += 12;         // C, C#, D, D# go up to octave 2
    return note;
}

// The bass sits under the mix: its low notes carry more than their level says.
void bassNote(Grid& g, int row, int note, int volume) { g.note(row, ChBass, note, InstrBass, volume * 4 / 5); }

void placeBass(Grid& g, int base, Bass style, const std::vector<Chord>& chords) {
    for (int bar = 0; bar < 4; bar++) {
        int r0 = base + bar * 16;
        int root = bassRoot(chords[size_t(bar)]);
        int fifth = root + 7;
        switch (style) {
        case Bass::None: break;
        case Bass::Whole:
            bassNote(g, r0, root, 50);
            g.keyOff(r0 + 14, ChBass);
            break;
        case Bass::Octaves:
            for (int i = 0; i < 8; i++) {
                bassNote(g, r0 + 2 * i, (i % 2) ? root + 12 : root, (i % 2) ? 40 : 50);
                g.keyOff(r0 + 2 * i + 1, ChBass);
            }
            break;
        case Bass::Drive: {
            const char* pat = "x.xx.x.xx.x.x.xo";
            for (int i = 0; i < 16; i++) {
                if (pat[i] == '.') continue;
                bassNote(g, r0 + i, pat[i] == 'o' ? root + 12 : root, (i % 4 == 0) ? 52 : 40);
                if (i + 1 < 16 && pat[i + 1] == '.') g.keyOff(r0 + i + 1, ChBass);
            }
            break;
        }
        case Bass::Sync: {
            const int hits[6] = {0, 3, 6, 8, 11, 14};
            for (int i = 0; i < 6; i++) {
                int n = (i == 5) ? fifth : (i == 3 ? root + 12 : root);
                bassNote(g, r0 + hits[i], n, i == 0 ? 54 : 44);
                g.keyOff(r0 + hits[i] + 2, ChBass);
            }
            break;
        }
        case Bass::Half:
            bassNote(g, r0, root, 54);
            g.keyOff(r0 + 7, ChBass);
            bassNote(g, r0 + 10, root, 44);
            bassNote(g, r0 + 14, root + 12, 40);
            g.keyOff(r0 + 15, ChBass);
            break;
        }
    }
}

// Closest three-note voicing to the previous one, within E-3 to G-5.
std::vector<int> voice(const Chord& c, const std::vector<int>& previous) {
    std::vector<int> tones = c.tones;
    if (tones.size() == 4) tones.erase(tones.begin());  // sevenths: leave the root to the bass
    std::vector<int> best;
    int bestCost = 1 << 30;
    const int low = parseNote("E3"), high = parseNote("G5");
    for (int inversion = 0; inversion < 3; inversion++)
        for (int octave = 3; octave <= 5; octave++) {
            std::vector<int> v;
            int prev = 0;
            for (int i = 0; i < 3; i++) {
                int t = tones[size_t((i + inversion) % 3)];
                int n = 1 + octave * 12 + c.root + t;
                while (n <= prev) n += 12;
                v.push_back(n);
                prev = n;
            }
            if (v.front() < low || v.back() > high) continue;
            int cost = 0;
            if (previous.empty()) {
                cost = std::abs(v[1] - parseNote("A4"));
            } else {
                for (int i = 0; i < 3; i++) cost += std::abs(v[size_t(i)] - previous[size_t(i)]);
            }
            if (cost < bestCost) { bestCost = cost; best = v; }
        }
    return best;
}

void placePad(Grid& g, int base, int volume, const std::vector<Chord>& chords, std::vector<int>& voicing) {
    const uint8_t pans[3] = {0x40, 0x80, 0xC0};
    for (int bar = 0; bar < 4; bar++) {
        std::vector<int> v = voice(chords[size_t(bar)], voicing);
        for (int i = 0; i < 3; i++) {
            if (!voicing.empty() && voicing[size_t(i)] == v[size_t(i)] && bar > 0) continue;
            g.note(base + bar * 16, ChPad1 + i, v[size_t(i)], InstrPad, volume * 4 / 5);
            g.effect(base + bar * 16, ChPad1 + i, 0x8, pans[i]);
        }
        voicing = v;
    }
}

void placeArp(Grid& g, int base, Arp style, const std::vector<Chord>& chords) {
    for (int bar = 0; bar < 4; bar++) {
        const Chord& c = chords[size_t(bar)];
        int r0 = base + bar * 16;
        int root = 1 + 5 * 12 + c.root;  // octave 5
        if (c.root >= 7) root -= 12;     // keep G, A, B below the fifth octave's C
        std::vector<int> up;
        for (int t : c.tones) up.push_back(root + t);
        up.push_back(root + 12);
        if (style == Arp::Rolling) {
            // Up and down over the chord, sixteenths, softly.
            std::vector<int> cycle = up;
            for (size_t i = up.size() - 2; i > 0; i--) cycle.push_back(up[i]);
            for (int i = 0; i < 16; i++) {
                int vol = (i % 4 == 0) ? 22 : 15;
                g.note(r0 + i, ChArp, cycle[size_t(i) % cycle.size()], InstrChip, vol);
                g.effect(r0 + i, ChArp, 0x8, (i % 2) ? 0xB0 : 0x50);
            }
        } else if (style == Arp::Chip) {
            // One note held per beat, turned into a chord by the arpeggio effect.
            int third = c.tones[1], fifth = c.tones[2];
            for (int i = 0; i < 16; i++) {
                if (i % 4 == 0) g.note(r0 + i, ChArp, root, InstrChip, i == 0 ? 30 : 24);
                if (i % 4 == 3) { g.keyOff(r0 + i, ChArp); continue; }
                g.effect(r0 + i, ChArp, 0x0, uint8_t((third << 4) | fifth));
            }
        }
    }
}

void placeDrums(Grid& g, int base, const OrderPlan& plan) {
    const char* kick = nullptr;
    const char* snare = nullptr;
    const char* hat = nullptr;  // x closed, o open
    int kickVol = 60, snareVol = 52, hatVol = 30;
    switch (plan.drums) {
    case Drums::None: return;
    case Drums::Hats: hat = "x.x.x.x.x.x.x.x."; hatVol = 20; break;
    case Drums::Soft: kick = "x.........x....."; hat = "..x...x...x...x."; kickVol = 44; hatVol = 24; break;
    case Drums::Intro: kick = "x...x...x...x..."; hat = "..x...x...x...x."; kickVol = 48; hatVol = 26; break;
    case Drums::Main: kick = "x.....x.x......."; snare = "....x.......x..."; hat = "x.x.x.o.x.x.x.o."; break;
    case Drums::Four: kick = "x...x...x...x..."; snare = "....x.......x..."; hat = "xxoxxxoxxxoxxxox"; break;
    case Drums::Drive: kick = "x..x..x.x..x..x."; snare = "....x.......x..."; hat = "xxxxxxxxxxxxxxxx"; break;
    case Drums::Half: kick = "x.........x....."; snare = "........x......."; hat = "x.x.x.x.x.x.x.x."; break;
    case Drums::Build: kick = "x...x...x...x..."; hat = "x.x.x.x.x.x.x.x."; break;
    }
    for (int bar = 0; bar < 4; bar++) {
        int r0 = base + bar * 16;
        for (int i = 0; i < 16; i++) {
            if (plan.fill && bar == 3 && i >= 8) continue;
            if (kick && kick[i] == 'x') g.note(r0 + i, ChKick, XmNoteC4, InstrKick, kickVol);
            if (snare && snare[i] == 'x') g.note(r0 + i, ChSnare, XmNoteC4, InstrSnare, snareVol);
            if (hat && hat[i] != '.') {
                int vol = (i % 4 == 0) ? hatVol : (i % 2 == 0) ? hatVol * 3 / 4 : hatVol / 2;
                if (hat[i] == 'o') g.note(r0 + i, ChHat, XmNoteC4, InstrOpenHat, hatVol * 3 / 4);
                else g.note(r0 + i, ChHat, XmNoteC4, InstrClosedHat, vol);
            }
        }
        if (plan.drums == Drums::Build) {
            // Snare builds from quarters to sixteenths over the four bars.
            int step = bar == 0 ? 4 : bar == 1 ? 4 : bar == 2 ? 2 : 1;
            int first = bar < 2 ? 4 : 0;
            for (int i = first; i < 16; i += (bar < 2 ? 8 : step)) {
                if (plan.fill && bar == 3 && i >= 8) break;
                g.note(r0 + i, ChSnare, XmNoteC4, InstrSnare, 30 + bar * 6 + i);
            }
        }
    }
    if (plan.fill) {
        int r = base + 56;
        g.note(r, ChSnare, XmNoteC4, InstrSnare, 50);
        g.note(r, ChKick, XmNoteC4, InstrKick, 56);
        g.note(r + 2, ChSnare, XmNoteC4, InstrSnare, 40);
        g.note(r + 3, ChSnare, XmNoteC4, InstrSnare, 46);
        const char* toms[4] = {"C5", "A4", "F4", "D4"};
        for (int i = 0; i < 4; i++) g.note(r + 4 + i, ChTom, parseNote(toms[i]), InstrTom, 54);
        g.note(r + 6, ChKick, XmNoteC4, InstrKick, 50);
    }
    if (plan.crash) {
        g.note(base, ChCrash, XmNoteC4, InstrCrash, 48);
        if (kick) g.note(base, ChKick, XmNoteC4, InstrKick, 64);
    }
}

}  // namespace

XmModule makeSong() {
    Grid g;
    std::vector<int> voicing;
    for (int order = 0; order < Orders; order++) {
        const OrderPlan& plan = Plan[order];
        int base = order * Rows;
        std::vector<Chord> chords = chordsOf(plan);
        // A voice that rests for the whole order lets its last note go.
        if (plan.arp == Arp::None) g.keyOff(base, ChArp);
        if (plan.bass == Bass::None) g.keyOff(base, ChBass);
        if (!plan.lead) g.keyOff(base, ChLead);
        if (!plan.bell) g.keyOff(base, ChBell);
        placeDrums(g, base, plan);
        placeBass(g, base, plan.bass, chords);
        placeArp(g, base, plan.arp, chords);
        if (plan.padVolume > 0) placePad(g, base, plan.padVolume, chords, voicing);
        if (plan.lead) placeMelody(g, base, ChLead, plan.lead, plan.leadInstrument, std::min(64, plan.leadVolume + 6), 0x70);
        if (plan.bell) placeMelody(g, base, ChBell, plan.bell, InstrBell, plan.bellVolume, 0xA0);
    }
    // The lead and the bell answer themselves from the other side, a dotted
    // eighth later.
    echo(g, ChLead, ChEcho, 3, 45, 0xD0, 0, TotalRows);
    echo(g, ChBell, ChBellEcho, 3, 40, 0x30, 0, TotalRows);

    // The tail: the last chord's pad fades from order 31 row 32 to silence
    // early in order 32, and everything is released.
    const int fadeStart = 31 * Rows + 32;
    for (int row = fadeStart; row < TotalRows; row++)
        for (int ch = ChPad1; ch <= ChPad3; ch++)
            if (g.at(row, ch).volume == 0) g.at(row, ch).volume = 0x81;  // fine volume slide down by one per row
    for (int ch = 0; ch < ChannelCount; ch++) g.keyOff(TotalRows - 8, ch);

    XmModule m;
    m.name = "Velkora";
    m.channels = ChannelCount;
    m.speed = 6;
    m.bpm = 125;
    for (int order = 0; order < Orders; order++) {
        XmPattern p(Rows, ChannelCount);
        for (int row = 0; row < Rows; row++)
            for (int ch = 0; ch < ChannelCount; ch++) p.at(row, ch) = g.at(order * Rows + row, ch);
        m.patterns.push_back(p);
        m.orders.push_back(uint8_t(order));
    }
    m.instruments = makeSongInstruments();
    return m;
}
