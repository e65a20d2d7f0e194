// instruments.h - the synthesised instruments of the default song.
//
// Every sound is computed from oscillators, seeded noise and envelopes; the
// numbering below is the XM instrument number used in the song's patterns.
#pragma once
#include "tools/assets/xm_writer.h"

#include <vector>

enum SongInstrument : uint8_t {
    InstrKick = 1,
    InstrSnare,
    InstrClosedHat,
    InstrOpenHat,
    InstrCrash,
    InstrTom,
    InstrBass,
    InstrLead,
    InstrPad,
    InstrChip,
    InstrBell,
    InstrSweptChip,  // the chip with a panning envelope, for held arpeggios
    SongInstrumentCount = InstrSweptChip
};

// The instruments in number order (element 0 is instrument 1).
std::vector<XmInstrument> makeSongInstruments();
