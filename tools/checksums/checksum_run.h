// checksum_run.h - a run of the show's passes on a list of song positions,
// one checksum line each.
//
// A positions list holds one MusicPosition per pass, one unsigned decimal
// number a line. The run writes "PASS POSITION CRC" for every pass (passes
// counted from 1, the frame's checksum in eight hexadecimal digits), then
// "quit N" when the timeline's end marker ended the run after N passes or
// "end N" when it ended otherwise (the list ran out, the clip's end). The
// golden list of the tests is such a run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One unsigned decimal number per line; blank lines (white space only) are
// skipped. False with "line N: ..." for the first line that is not a number.
bool parsePositions(const std::string& text, std::vector<uint32_t>& positions, std::string& error);

// "PASS POSITION CRC\n"
std::string passLine(uint64_t pass, uint32_t position, uint32_t crc);
// "quit N\n" or "end N\n"
std::string endLine(bool endMarker, uint64_t passes);

// Digits only, at most max; false otherwise (value left alone).
bool parseUnsignedDecimal(const std::string& text, uint64_t max, uint64_t& value);
// The text without white space at either end.
std::string trimmedText(const std::string& text);
