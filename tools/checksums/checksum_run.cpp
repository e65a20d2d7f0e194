// checksum_run.cpp - positions lists and the lines of a checksum run.
#include "tools/checksums/checksum_run.h"

#include <cstdio>

#include "tools/checksums/frame_crc.h"

// Turns the text of a positions list into numbers and formats the output lines of a run.
// parsePositions cuts the text at newlines, trims each piece with trimmedText and converts it with
// parseUnsignedDecimal; passLine and endLine each build one finished line.
bool parseUnsignedDecimal(const std::string& text, uint64_t max, uint64_t& value)
{
    if (text.empty())
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Checks v * 10 + digit against max before computing it, so v cannot overflow. With max 25
        // and v 2, digit 5 passes as 20 / 10 is 2, but 6 fails as 19 / 10 is 1.
        if (digit > max || v > (max - digit) / 10)  // max - digit must not wrap
            return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

std::string trimmedText(const std::string& text)
{
    const char* space = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

bool parsePositions(const std::string& text, std::vector<uint32_t>& positions, std::string& error)
{
    positions.clear();
    size_t lineStart = 0;
    int lineNumber = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        // Blank lines count too, so the number in an error matches the text.
        ++lineNumber;
        const std::string line = trimmedText(text.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        if (line.empty())
            continue;
        uint64_t value;
        if (!parseUnsignedDecimal(line, 0xFFFFFFFFu, value)) {
            error = "line " + std::to_string(lineNumber) + ": '" + line +
                    "' is not an unsigned decimal number below 2^32";
            // Positions from earlier lines stay in the vector.
            return false;
        }
        positions.push_back(static_cast<uint32_t>(value));
    }
    return true;
}

std::string passLine(uint64_t pass, uint32_t position, uint32_t crc)
{
    // The longest line takes 20 + 1 + 10 + 1 + 8 + 1 characters and the terminator, 42 bytes.
    char line[64];
    std::snprintf(line, sizeof line, "%llu %u %s\n", static_cast<unsigned long long>(pass),
                  static_cast<unsigned>(position), crcHex(crc).c_str());
    return line;
}

std::string endLine(bool endMarker, uint64_t passes)
{
    return (endMarker ? "quit " : "end ") + std::to_string(passes) + "\n";
}
