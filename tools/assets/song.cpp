// song.cpp - composes "Velkora", the default song.
//
// The song is written on one long grid of rows (33 orders of 64) and cut
// into patterns at the end; an order whose rows come out exactly like an
// earlier one's plays that order's pattern again, so the module shows what
// repeats. Each order has a plan: four chords (one per bar), a drum groove,
// a bass figure, an arpeggio figure, whether the pad plays, and the
// melodies of the lead and the bell as note:length text. Bass, pad and
// arpeggio are derived from the chords; the lead and the bell are echoed
// three rows later from the other side. Every order is complete in itself
// (no echo or voicing runs over from the one before), which is what lets
// equal plans give equal patterns.
//
// The mix: bass and kick in the middle, carrying the low end; the pads, in
// the octave below middle C and the one above, carry the body and spread
// from left to right; lead, bell and arpeggio sit on top with their highs
// rolled off, the echoes and the arpeggio on the sides; the hats and the
// snare are soft, filtered below 10 kHz, and leave gaps.
//
// Form, in A minor, by order (each section begins at a cut of the show):
//   0-2   intro: pads alone, then bass, bells and hats, then the kick
//   3     the theme, full groove              4   its answer, with arpeggio
//   5     bridge: the drums drop to the hats   6   build: snare roll, rising line
//   7     the theme with its counter-melody
//   8-9   driving four-on-the-floor, arpeggios, then a lead over them
//   10-11 a fiery D minor section
//   12-15 half time in C major, bells, then lead, then a build
//   16-19 dreamy seventh chords over hats, then a soft kick, a voice more
//         every order
//   20-24 a bouncy chip tune (20, 22, 24) between dreamy orders (21, 23);
//         20 and 22, 21 and 23 are the same pattern
//   25-28 the theme, answer, bridge and build again: orders 7, 4, 5 and 6
//   29    the theme in half time               30  the drums drop out, a fill
//   31    rows 0-31: a snare roll over D minor and E; row 32, where the show
//         ends, the last A minor chord, which rings out by the order's end
//   32    the tail: silence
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
constexpr int FinalChordRow = 31 * Rows + 32;  // where the show ends

enum Channel {
    ChKick,
    ChSnare,
    ChHat,
    ChCrash,
    ChTom,
    ChBass,
    ChLead,
    ChEcho,
    ChArp,
    ChPad1,
    ChPad2,
    ChPad3,
    ChBell,
    ChBellEcho,
    ChannelCount
};

enum class Drums { None, Hats, Soft, Intro, Main, Four, Drive, Half, Build };
enum class Bass { None, Whole, Octaves, Drive, Sync, Half };
enum class Arp { None, Rolling, Chip };

struct OrderPlan {
    const char* chords;  // four chords, one per bar
    Drums drums;
    Bass bass;
    Arp arp;
    int padVolume;     // 0 = no pad
    const char* lead;  // melody, or nullptr
    int leadVolume;
    const char* bell;
    int bellVolume;
    bool crash;              // crash and accent on row 0
    bool fill;               // drum fill in the last eight rows
    uint8_t leadInstrument;  // InstrLead or InstrChip
    int length = Rows;       // rows the plan fills; the rest is left to the ending
};

// Where things sit, left (0) to right (255).
constexpr uint8_t PanLead = 0x68, PanEcho = 0xE8, PanBell = 0xA8, PanBellEcho = 0x18;
constexpr uint8_t PanArpLeft = 0x20, PanArpRight = 0xE0;
constexpr uint8_t PanPads[3] = {0x08, 0x80, 0xF8};
constexpr uint8_t PanToms[4] = {0x50, 0x70, 0x90, 0xB0};

// --- melodies -------------------------------------------------------------

const char* ThemeA = "A4:3 C5:3 E5:2 A5:4 G5:2 E5:2  F5:3 E5:3 C5:2 A4:6 C5:2 "
                     "G4:3 C5:3 E5:2 G5:4 F5:2 E5:2  D5:6 B4:2 G4:4 r:4";
const char* ThemeAnswer = "A4:3 C5:3 E5:2 A5:4 B5:2 C6:2  C6:3 B5:3 A5:2 F5:6 A5:2 "
                          "G5:3 F5:3 D5:2 B4:4 D5:2 F5:2  E5:6 D5:2 C5:2 B4:2 G#4:4";
const char* Bridge = "C5:6 A4:2 F4:4 A4:4  B4:6 G4:2 D4:4 G4:4 "
                     "B4:3 A4:3 G4:2 E4:4 G4:4  A4:10 r:2 E4:2 G4:2";
const char* Rise = "D5:2 F5:2 A5:2 F5:2 D5:2 F5:2 A5:2 C6:2  E5:2 G5:2 B5:2 G5:2 E5:2 G5:2 B5:2 D6:2 "
                   "F5:2 A5:2 C6:2 A5:2 F5:2 A5:2 C6:2 E6:2  D6:4 B5:4 G5:4 B5:2 D6:2";
const char* Counter = "E5:8 C5:8  C5:8 A4:8  G4:8 E5:8  D5:8 B4:8";
const char* IntroBells = "r:8 A4:2 C5:2 E5:4  r:8 A4:2 C5:2 F5:4  r:8 G4:2 C5:2 E5:4  r:8 G4:2 B4:2 D5:4";
const char* DriveBells = "E5:16  D5:16  C5:16  B4:16";
const char* DriveLead = "C6:6 B5:2 A5:8  B5:6 A5:2 G5:8  A5:6 G5:2 F5:8  G#5:8 B5:8";
const char* Fire1 = "D5:2 F5:2 A5:2 D6:4 C6:2 A5:2 F5:2  A#5:4 A5:2 F5:2 D5:4 F5:4 "
                    "G5:2 E5:2 C5:2 G5:4 E5:2 C5:2 E5:2  C#6:4 A5:4 E5:4 C#5:4";
const char* Fire2 = "D6:4 C6:2 A5:2 F5:4 A5:4  A#5:4 A5:2 F5:2 D5:8 "
                    "E5:2 G#5:2 B5:2 E6:6 D6:2 B5:2  G#5:8 E5:4 r:4";
const char* HalfBells = "E5:8 G5:8  D5:8 B4:8  C5:8 E5:8  A4:8 C5:8";
const char* HalfLead1 = "E5:6 D5:2 C5:4 G5:4  D5:12 r:4  C5:4 E5:4 A5:4 G5:4  F5:8 A5:8";
const char* HalfLead2 = "G5:6 A5:2 G5:4 E5:4  D5:6 E5:2 G5:8  A5:6 G5:2 E5:4 C5:4  F5:4 E5:4 D5:4 C5:4";
const char* HalfLead3 = "E5:4 G5:4 C6:8  B5:4 G5:4 D5:8  C5:4 F5:4 A5:8  B5:2 C6:2 D6:2 B5:2 G5:8";
const char* DreamBells1 = "A4:6 G4:2 E4:8  G4:6 F4:2 D4:8  F4:6 E4:2 C4:8  E4:4 C4:4 A3:8";
const char* DreamBells2 = "C5:6 B4:2 A4:8  B4:6 A4:2 G4:8  A4:6 G4:2 F4:8  E4:4 G4:4 A4:8";
const char* DreamLead1 = "C6:8 B5:4 A5:4  B5:8 A5:4 G5:4  A5:8 G5:4 F5:4  E5:12 r:4";
const char* DreamLead2 = "A5:4 C6:4 E6:8  D6:4 B5:4 G5:8  C6:4 A5:4 F5:8  E5:16";
const char* Bounce = "A4:2 r:2 A4:2 C5:2 r:2 A4:2 G4:2 E4:2  G4:2 r:2 G4:2 B4:2 r:2 G4:2 D4:2 B3:2 "
                     "F4:2 r:2 F4:2 A4:2 r:2 C5:2 A4:2 F4:2  G4:2 B4:2 D5:2 G5:2 D5:4 B4:4";
const char* BounceBells = "E5:4 r:4 E5:4 r:4  D5:4 r:4 D5:4 r:4  C5:4 r:4 C5:4 r:4  D5:4 r:4 B4:8";
const char* EndLead = "F5:4 E5:4 D5:8  G5:4 F5:4 E5:8  A5:4 G5:4 F5:4 C6:4  B5:8 G#5:8";
const char* EndBells = "A4:8 F4:8  B4:8 G4:8  C5:8 A4:8  B4:8 G#4:8";
const char* LastLead = "F5:4 E5:4 D5:8  E5:6 G#5:2 B5:8";
const char* LastBells = "A4:8 F4:8  G#4:8 B4:8";

// --- the plan -------------------------------------------------------------

// One row per order: a table, which the formatter leaves as it is.
// clang-format off
const OrderPlan Plan[Orders] = {
    // intro (picture 1)
    {"Am F C G", Drums::None, Bass::None, Arp::None, 44, nullptr, 0, nullptr, 0, false, false, InstrLead},
    {"Am F C G", Drums::Hats, Bass::Whole, Arp::Rolling, 44, nullptr, 0, IntroBells, 40, false, false, InstrLead},
    {"Am F C G", Drums::Intro, Bass::Octaves, Arp::Rolling, 44, nullptr, 0, IntroBells, 44, false, true, InstrLead},
    // theme (pictures 2-5, then 1 again)
    {"Am F C G", Drums::Main, Bass::Octaves, Arp::None, 42, ThemeA, 37, nullptr, 0, true, false, InstrLead},
    {"Am F G E", Drums::Main, Bass::Octaves, Arp::Chip, 42, ThemeAnswer, 37, Counter, 30, true, false, InstrLead},
    {"F G Em Am", Drums::Hats, Bass::Whole, Arp::Rolling, 50, Bridge, 38, nullptr, 0, false, false, InstrLead},
    {"Dm Em F G", Drums::Build, Bass::Octaves, Arp::Rolling, 44, Rise, 34, nullptr, 0, true, true, InstrLead},
    {"Am F C G", Drums::Main, Bass::Octaves, Arp::Rolling, 42, ThemeA, 38, Counter, 36, true, true, InstrLead},
    // sphere tube: driving arpeggios
    {"Am G F E", Drums::Four, Bass::Drive, Arp::Chip, 38, nullptr, 0, DriveBells, 40, true, false, InstrLead},
    {"Am G F E", Drums::Four, Bass::Drive, Arp::Chip, 38, DriveLead, 34, DriveBells, 32, false, true, InstrLead},
    // flame panels
    {"Dm A# C A", Drums::Drive, Bass::Octaves, Arp::Rolling, 42, Fire1, 37, nullptr, 0, true, false, InstrLead},
    {"Dm A# E E", Drums::Drive, Bass::Octaves, Arp::Rolling, 42, Fire2, 37, nullptr, 0, false, true, InstrLead},
    // fractal pyramid: half time in C
    {"C G Am F", Drums::Half, Bass::Half, Arp::None, 48, nullptr, 0, HalfBells, 48, true, false, InstrLead},
    {"C G Am F", Drums::Half, Bass::Half, Arp::Rolling, 44, HalfLead1, 34, HalfBells, 28, false, false, InstrLead},
    {"C G Am F", Drums::Half, Bass::Half, Arp::Rolling, 44, HalfLead2, 35, HalfBells, 28, false, false, InstrLead},
    {"C G F G", Drums::Build, Bass::Octaves, Arp::Rolling, 44, HalfLead3, 35, nullptr, 0, false, true, InstrLead},
    // blue plasma (dreamy) and scroller (bouncy), alternating from order 20
    {"Fmaj7 Em7 Dm7 Am", Drums::Hats, Bass::Whole, Arp::Rolling, 48, nullptr, 0, nullptr, 0, true, false, InstrLead},
    {"Fmaj7 Em7 Dm7 Am", Drums::Soft, Bass::Whole, Arp::Rolling, 46, nullptr, 0, DreamBells1, 46, false, false, InstrLead},
    {"Fmaj7 Em7 Dm7 Am", Drums::Soft, Bass::Whole, Arp::Rolling, 46, DreamLead1, 30, nullptr, 0, false, false, InstrLead},
    {"Fmaj7 Em7 Dm7 Am", Drums::Soft, Bass::Whole, Arp::Rolling, 46, DreamLead2, 30, DreamBells1, 30, false, true, InstrLead},
    {"Am G F G", Drums::Four, Bass::Sync, Arp::Chip, 36, Bounce, 35, BounceBells, 26, true, false, InstrChip},
    {"Fmaj7 Em7 Dm7 Am", Drums::Soft, Bass::Whole, Arp::Rolling, 48, nullptr, 0, DreamBells2, 46, true, false, InstrLead},
    {"Am G F G", Drums::Four, Bass::Sync, Arp::Chip, 36, Bounce, 35, BounceBells, 26, true, false, InstrChip},
    {"Fmaj7 Em7 Dm7 Am", Drums::Soft, Bass::Whole, Arp::Rolling, 48, nullptr, 0, DreamBells2, 46, true, false, InstrLead},
    {"Am G F G", Drums::Four, Bass::Sync, Arp::Chip, 36, Bounce, 35, BounceBells, 26, true, true, InstrChip},
    // ring tube: the theme in full, as in orders 7, 4, 5 and 6
    {"Am F C G", Drums::Main, Bass::Octaves, Arp::Rolling, 42, ThemeA, 38, Counter, 36, true, true, InstrLead},
    {"Am F G E", Drums::Main, Bass::Octaves, Arp::Chip, 42, ThemeAnswer, 37, Counter, 30, true, false, InstrLead},
    {"F G Em Am", Drums::Hats, Bass::Whole, Arp::Rolling, 50, Bridge, 38, nullptr, 0, false, false, InstrLead},
    {"Dm Em F G", Drums::Build, Bass::Octaves, Arp::Rolling, 44, Rise, 34, nullptr, 0, true, true, InstrLead},
    // the ending
    {"Am F C G", Drums::Half, Bass::Half, Arp::Rolling, 46, ThemeA, 35, Counter, 30, true, false, InstrLead},
    {"Dm Em F E", Drums::None, Bass::Whole, Arp::None, 52, EndLead, 34, EndBells, 34, false, true, InstrLead},
    {"Dm E Am Am", Drums::Build, Bass::Octaves, Arp::Rolling, 46, LastLead, 35, LastBells, 32, true, false, InstrLead, 32},
    {"Am Am Am Am", Drums::None, Bass::None, Arp::None, 0, nullptr, 0, nullptr, 0, false, false, InstrLead},
};
// clang-format on

// --- notes and chords -----------------------------------------------------

// "C#5" -> XM note value (C-4 = 49).
int parseNote(const std::string& name)
{
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G')
        throw std::invalid_argument("bad note " + name);
    int semitone = semis[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') {
        semitone++;
        i++;
    }
    int octave = std::atoi(name.c_str() + i);
    return 1 + octave * 12 + semitone;
}

struct Chord {
    int root;                // pitch class 0-11 (C = 0)
    std::vector<int> tones;  // intervals above the root
};

Chord parseChord(const std::string& s)
{
    Chord c;
    c.root = parseNote(s.substr(0, (s.size() > 1 && s[1] == '#') ? 2 : 1) + "0") - 1;
    std::string quality = s.substr((s.size() > 1 && s[1] == '#') ? 2 : 1);
    if (quality == "")
        c.tones = {0, 4, 7};
    else if (quality == "m")
        c.tones = {0, 3, 7};
    else if (quality == "7")
        c.tones = {0, 4, 7, 10};
    else if (quality == "maj7")
        c.tones = {0, 4, 7, 11};
    else if (quality == "m7")
        c.tones = {0, 3, 7, 10};
    else
        throw std::invalid_argument("bad chord " + s);
    return c;
}

std::vector<Chord> chordsOf(const OrderPlan& plan)
{
    std::istringstream in(plan.chords);
    std::vector<Chord> out;
    std::string word;
    while (in >> word)
        out.push_back(parseChord(word));
    if (out.size() != 4)
        throw std::invalid_argument("an order needs four chords");
    return out;
}

bool samePattern(const XmPattern& a, const XmPattern& b)
{
    if (a.rows != b.rows || a.channels != b.channels)
        return false;
    for (size_t i = 0; i < a.cells.size(); i++) {
        const XmCell& x = a.cells[i];
        const XmCell& y = b.cells[i];
        if (x.note != y.note || x.instrument != y.instrument || x.volume != y.volume || x.effect != y.effect ||
            x.param != y.param)
            return false;
    }
    return true;
}

// The song's rows. Notes at or past `limit` are dropped, so an order's
// parts can stop short of its end.
struct Grid {
    std::vector<XmCell> cells = std::vector<XmCell>(size_t(TotalRows) * ChannelCount);
    int limit = TotalRows;
    XmCell& at(int row, int ch) { return cells[size_t(row) * ChannelCount + ch]; }

    void note(int row, int ch, int note, uint8_t instrument, int volume)
    {
        if (row < 0 || row >= limit)
            return;
        XmCell& c = at(row, ch);
        c.note = uint8_t(note);
        c.instrument = instrument;
        c.volume = uint8_t(0x10 + (volume < 0 ? 0 : volume > 64 ? 64 : volume));
    }
    void keyOff(int row, int ch)
    {
        if (row < 0 || row >= limit)
            return;
        XmCell& c = at(row, ch);
        if (c.note == 0) {
            c.note = XmKeyOff;
            c.instrument = 0;
            c.volume = 0;
        }
    }
    void effect(int row, int ch, uint8_t type, uint8_t param)
    {
        if (row < 0 || row >= limit)
            return;
        at(row, ch).effect = type;
        at(row, ch).param = param;
    }
};

// Places a note:length melody from row `start`; a note is released when a
// rest follows it. The melody fills `length` rows.
void placeMelody(Grid& g, int start, int length, int ch, const char* text, uint8_t instrument, int volume, int pan)
{
    std::istringstream in(text);
    std::string token;
    int row = start;
    bool sounding = false;
    while (in >> token) {
        size_t colon = token.find(':');
        if (colon == std::string::npos)
            throw std::invalid_argument("bad melody token " + token);
        int rows = std::atoi(token.c_str() + colon + 1);
        std::string name = token.substr(0, colon);
        if (name == "r") {
            if (sounding)
                g.keyOff(row, ch);
            sounding = false;
        } else {
            g.note(row, ch, parseNote(name), instrument, volume);
            g.effect(row, ch, 0x8, uint8_t(pan));
            sounding = true;
        }
        row += rows;
    }
    if (row - start != length)
        throw std::invalid_argument(std::string("melody does not fill its rows: ") + text);
}

// Copies a channel's notes `delay` rows later onto another channel, softer
// and from another side, within the rows [firstRow, lastRow).
void echo(Grid& g, int from, int to, int delay, int volumePercent, int pan, int firstRow, int lastRow)
{
    for (int row = lastRow - 1 - delay; row >= firstRow; row--) {
        XmCell src = g.at(row, from);
        int target = row + delay;
        if (src.note == 0)
            continue;
        if (src.note == XmKeyOff) {
            g.keyOff(target, to);
            continue;
        }
        int volume = (src.volume >= 0x10 ? src.volume - 0x10 : 64) * volumePercent / 100;
        g.note(target, to, src.note, src.instrument, volume);
        g.effect(target, to, 0x8, uint8_t(pan));
    }
}

// A note of the chord's root placed between A-1 and G#2 (bass register).
int bassRoot(const Chord& c)
{
    int note = 1 + 12 * 2 + c.root;  // the root in octave 2
    if (c.root >= 9)
        note -= 12;  // A, A#, B go down to octave 1
    return note;
}

void bassNote(Grid& g, int row, int note, int volume)
{
    g.note(row, ChBass, note, InstrBass, volume);
}

void placeBass(Grid& g, int base, Bass style, const std::vector<Chord>& chords)
{
    for (int bar = 0; bar < 4; bar++) {
        int r0 = base + bar * 16;
        int root = bassRoot(chords[size_t(bar)]);
        int fifth = root + 7;
        switch (style) {
        case Bass::None:
            break;
        case Bass::Whole:  // a held root and a pickup into the next bar
            bassNote(g, r0, root, 52);
            bassNote(g, r0 + 10, root + 12, 36);
            bassNote(g, r0 + 12, root, 44);
            g.keyOff(r0 + 15, ChBass);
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
                if (pat[i] == '.')
                    continue;
                bassNote(g, r0 + i, pat[i] == 'o' ? root + 12 : root, (i % 4 == 0) ? 52 : 42);
                if (i + 1 < 16 && pat[i + 1] == '.')
                    g.keyOff(r0 + i + 1, ChBass);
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

// Closest three-note voicing to the previous one, within C-3 to C-5, so the
// pads fill the octaves on both sides of middle C.
std::vector<int> voice(const Chord& c, const std::vector<int>& previous)
{
    std::vector<int> tones = c.tones;
    if (tones.size() == 4)
        tones.erase(tones.begin());  // sevenths: leave the root to the bass
    std::vector<int> best;
    int bestCost = 1 << 30;
    const int low = parseNote("C3"), high = parseNote("C5");
    for (int inversion = 0; inversion < 3; inversion++)
        for (int octave = 2; octave <= 4; octave++) {
            std::vector<int> v;
            int prev = 0;
            for (int i = 0; i < 3; i++) {
                int t = tones[size_t((i + inversion) % 3)];
                int n = 1 + octave * 12 + c.root + t;
                while (n <= prev)
                    n += 12;
                v.push_back(n);
                prev = n;
            }
            if (v.front() < low || v.back() > high)
                continue;
            int cost = 0;
            if (previous.empty()) {
                cost = std::abs(v[1] - parseNote("E4"));
            } else {
                for (int i = 0; i < 3; i++)
                    cost += std::abs(v[size_t(i)] - previous[size_t(i)]);
            }
            if (cost < bestCost) {
                bestCost = cost;
                best = v;
            }
        }
    return best;
}

void placePad(Grid& g, int base, int volume, const std::vector<Chord>& chords)
{
    std::vector<int> voicing;
    for (int bar = 0; bar < 4; bar++) {
        std::vector<int> v = voice(chords[size_t(bar)], voicing);
        for (int i = 0; i < 3; i++) {
            if (!voicing.empty() && voicing[size_t(i)] == v[size_t(i)])
                continue;  // held over
            g.note(base + bar * 16, ChPad1 + i, v[size_t(i)], InstrPad, volume);
            g.effect(base + bar * 16, ChPad1 + i, 0x8, PanPads[i]);
        }
        voicing = v;
    }
}

void placeArp(Grid& g, int base, Arp style, const std::vector<Chord>& chords)
{
    for (int bar = 0; bar < 4; bar++) {
        const Chord& c = chords[size_t(bar)];
        int r0 = base + bar * 16;
        int root = 1 + 4 * 12 + c.root;  // octave 4
        if (c.root >= 7)
            root -= 12;  // keep G, A, B below middle C
        std::vector<int> up;
        for (int t : c.tones)
            up.push_back(root + t);
        up.push_back(root + 12);
        if (style == Arp::Rolling) {
            // Up and down over the chord, sixteenths, softly, from side to side.
            std::vector<int> cycle = up;
            for (size_t i = up.size() - 2; i > 0; i--)
                cycle.push_back(up[i]);
            for (int i = 0; i < 16; i++) {
                int vol = (i % 4 == 0) ? 26 : 18;
                g.note(r0 + i, ChArp, cycle[size_t(i) % cycle.size()], InstrChip, vol);
                g.effect(r0 + i, ChArp, 0x8, (i % 2) ? PanArpRight : PanArpLeft);
            }
        } else if (style == Arp::Chip) {
            // One note held per beat, turned into a chord by the arpeggio
            // effect; the instrument's panning envelope sweeps each beat
            // across.
            int third = c.tones[1], fifth = c.tones[2];
            for (int i = 0; i < 16; i++) {
                if (i % 4 == 0)
                    g.note(r0 + i, ChArp, root, InstrSweptChip, i == 0 ? 34 : 28);
                if (i % 4 == 3) {
                    g.keyOff(r0 + i, ChArp);
                    continue;
                }
                g.effect(r0 + i, ChArp, 0x0, uint8_t((third << 4) | fifth));
            }
        }
    }
}

void placeDrums(Grid& g, int base, const OrderPlan& plan)
{
    const char* kick = nullptr;
    const char* snare = nullptr;
    const char* hat = nullptr;  // x closed, o open
    int kickVol = 52, snareVol = 40, hatVol = 24;
    switch (plan.drums) {
    case Drums::None:
        break;
    case Drums::Hats:
        hat = "..x...x...x...x.";
        hatVol = 18;
        break;
    case Drums::Soft:
        kick = "x.........x.....";
        hat = "..x...x...x...o.";
        kickVol = 40;
        hatVol = 20;
        break;
    case Drums::Intro:
        kick = "x...x...x...x...";
        hat = "..x...x...x...x.";
        kickVol = 44;
        hatVol = 20;
        break;
    case Drums::Main:
        kick = "x.....x.x.......";
        snare = "....x.......x...";
        hat = "x.x.x.o.x.x.x.o.";
        break;
    case Drums::Four:
        kick = "x...x...x...x...";
        snare = "....x.......x...";
        hat = "..o.x.o...o.x.ox";
        break;
    case Drums::Drive:
        kick = "x..x..x.x..x..x.";
        snare = "....x.......x...";
        hat = "x.xxx.x.x.xxx.o.";
        break;
    case Drums::Half:
        kick = "x.........x.....";
        snare = "........x.......";
        hat = "x...x.x.x...x.x.";
        break;
    case Drums::Build:
        kick = "x...x...x...x...";
        hat = "x.x.x.x.x.x.x.x.";
        break;
    }
    for (int bar = 0; bar < 4 && plan.drums != Drums::None; bar++) {
        int r0 = base + bar * 16;
        for (int i = 0; i < 16; i++) {
            if (plan.fill && bar == 3 && i >= 8)
                continue;
            if (kick && kick[i] == 'x')
                g.note(r0 + i, ChKick, XmNoteC4, InstrKick, kickVol);
            if (snare && snare[i] == 'x')
                g.note(r0 + i, ChSnare, XmNoteC4, InstrSnare, snareVol);
            if (hat && hat[i] != '.') {
                int vol = (i % 4 == 0) ? hatVol : (i % 2 == 0) ? hatVol * 3 / 4 : hatVol / 2;
                if (hat[i] == 'o')
                    g.note(r0 + i, ChHat, XmNoteC4, InstrOpenHat, hatVol * 3 / 4);
                else
                    g.note(r0 + i, ChHat, XmNoteC4, InstrClosedHat, vol);
            }
        }
        if (plan.drums == Drums::Build) {
            // The snare builds from the backbeat to sixteenths over the bars
            // the order plays (two in the last order, four elsewhere).
            int bars = plan.length / 16, left = bars - bar;
            int step = left >= 3 ? 8 : left == 2 ? 2 : 1;
            for (int i = step >= 8 ? 4 : 0; i < 16; i += step) {
                if (plan.fill && bar == 3 && i >= 8)
                    break;
                g.note(r0 + i, ChSnare, XmNoteC4, InstrSnare, 22 + (bar + 4 - bars) * 5 + i / 2);
            }
        }
    }
    if (plan.fill) {
        int r = base + 56;
        g.note(r, ChSnare, XmNoteC4, InstrSnare, 40);
        g.note(r, ChKick, XmNoteC4, InstrKick, 48);
        g.note(r + 2, ChSnare, XmNoteC4, InstrSnare, 30);
        g.note(r + 3, ChSnare, XmNoteC4, InstrSnare, 36);
        const char* toms[4] = {"C5", "A4", "F4", "D4"};
        for (int i = 0; i < 4; i++) {
            g.note(r + 4 + i, ChTom, parseNote(toms[i]), InstrTom, 50);
            g.effect(r + 4 + i, ChTom, 0x8, PanToms[i]);
        }
        g.note(r + 6, ChKick, XmNoteC4, InstrKick, 44);
    }
    if (plan.crash) {
        g.note(base, ChCrash, XmNoteC4, InstrCrash, 40);
        if (kick)
            g.note(base, ChKick, XmNoteC4, InstrKick, 58);
    }
}

// Row 32 of order 31, where the show ends: the whole band on A minor, the
// crash, and every voice left to ring out; the pads fade to nothing before
// the order ends.
void placeFinalChord(Grid& g)
{
    const int r = FinalChordRow;
    g.note(r, ChKick, XmNoteC4, InstrKick, 58);
    g.note(r, ChCrash, XmNoteC4, InstrCrash, 40);
    g.note(r, ChBass, parseNote("A1"), InstrBass, 54);
    g.note(r, ChLead, parseNote("A4"), InstrLead, 44);
    g.effect(r, ChLead, 0x8, PanLead);
    g.note(r, ChBell, parseNote("E5"), InstrBell, 40);
    g.effect(r, ChBell, 0x8, PanBell);
    g.note(r + 3, ChBellEcho, parseNote("A4"), InstrBell, 28);
    g.effect(r + 3, ChBellEcho, 0x8, PanBellEcho);
    const char* chord[3] = {"A2", "E3", "C4"};
    for (int i = 0; i < 3; i++) {
        g.note(r, ChPad1 + i, parseNote(chord[i]), InstrPad, 54);
        g.effect(r, ChPad1 + i, 0x8, PanPads[i]);
    }
    g.keyOff(r, ChArp);
    g.keyOff(r, ChEcho);
    // Released after a bar; the pads and the lead also fade by a step a row.
    for (int ch : {ChBass, ChLead})
        g.keyOff(r + 16, ch);
    for (int row = r + 1; row < TotalRows; row++)
        for (int ch : {ChPad1, ChPad2, ChPad3, ChLead})
            if (g.at(row, ch).note == 0 && g.at(row, ch).volume == 0)
                g.at(row, ch).volume = 0x82;  // fine slide down 2
    for (int ch = 0; ch < ChannelCount; ch++)
        g.keyOff(31 * Rows + 62, ch);
}

}  // namespace

XmModule makeSong()
{
    Grid g;
    for (int order = 0; order < Orders; order++) {
        const OrderPlan& plan = Plan[order];
        int base = order * Rows;
        g.limit = base + plan.length;
        std::vector<Chord> chords = chordsOf(plan);
        // A voice that rests for the whole order lets its last note go.
        if (plan.arp == Arp::None)
            g.keyOff(base, ChArp);
        if (plan.bass == Bass::None)
            g.keyOff(base, ChBass);
        if (!plan.lead) {
            g.keyOff(base, ChLead);
            g.keyOff(base, ChEcho);
        }
        if (!plan.bell) {
            g.keyOff(base, ChBell);
            g.keyOff(base, ChBellEcho);
        }
        if (plan.padVolume == 0)
            for (int ch = ChPad1; ch <= ChPad3; ch++)
                g.keyOff(base, ch);
        placeDrums(g, base, plan);
        placeBass(g, base, plan.bass, chords);
        placeArp(g, base, plan.arp, chords);
        if (plan.padVolume > 0)
            placePad(g, base, plan.padVolume, chords);
        if (plan.lead)
            placeMelody(g, base, plan.length, ChLead, plan.lead, plan.leadInstrument, plan.leadVolume, PanLead);
        if (plan.bell)
            placeMelody(g, base, plan.length, ChBell, plan.bell, InstrBell, plan.bellVolume, PanBell);
        // The lead and the bell answer themselves from the other side, a
        // dotted eighth later.
        echo(g, ChLead, ChEcho, 3, 45, PanEcho, base, base + plan.length);
        echo(g, ChBell, ChBellEcho, 3, 40, PanBellEcho, base, base + plan.length);
    }
    g.limit = TotalRows;
    placeFinalChord(g);

    XmModule m;
    m.name = "Velkora";
    m.channels = ChannelCount;
    m.speed = 6;
    m.bpm = 125;
    for (int order = 0; order < Orders; order++) {
        XmPattern p(Rows, ChannelCount);
        for (int row = 0; row < Rows; row++)
            for (int ch = 0; ch < ChannelCount; ch++)
                p.at(row, ch) = g.at(order * Rows + row, ch);
        size_t same = 0;
        while (same < m.patterns.size() && !samePattern(m.patterns[same], p))
            same++;
        if (same == m.patterns.size())
            m.patterns.push_back(p);
        m.orders.push_back(uint8_t(same));
    }
    m.instruments = makeSongInstruments();
    return m;
}
