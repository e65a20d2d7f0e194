// options.h - the offline renderer's command line and times.
//
// Everything the renderer is told comes through here: which outputs to
// write, the frame clock, the part of the show to export, and, for checksum
// runs, the file of song positions that replaces the song (read as
// tools/checksums says). The parsers only read text and report what is
// wrong with it; nothing here opens a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A frame rate as an exact fraction (60000/1001 stays exact).
struct FrameRate {
    uint64_t numerator = 60;
    uint64_t denominator = 1;
};

// What of the frame an output holds: the whole 640x480 frame, or the
// letterbox band (rows 60-419, 640x360), the picture a viewer sees.
enum class View { Frame, Band };

struct OutputLook {
    View view = View::Frame;
    int scale = 1;  // nearest-neighbour enlargement
};

struct DumpRequest {
    uint32_t pass;  // 0: the frame left by the start-up, before the first pass
    std::string file;
};

struct RenderOptions {
    std::string positionsFile;  // positions instead of the song
    bool crc = false;           // one checksum line per pass
    bool bench = false;         // one timing line at the end
    std::vector<DumpRequest> dumps;
    std::string dataDir;
    FrameRate fps;
    std::string out;            // .mp4 or .mkv
    int scale = 0;              // 0: each output's own default
    bool viewGiven = false;     // otherwise each output's own default
    View view = View::Frame;
    std::string crf = "18";
    std::string preset = "veryfast";
    int64_t startMicros = 0;
    int64_t endMicros = -1;     // -1: to the end of the show
    std::string framesDir;
    uint32_t every = 1;
    std::string raw;            // raw RGB565 frames, for comparisons
    bool quiet = false;
    bool help = false;
};

const char* renderUsage();

// The look of each output: --view and --scale where given; otherwise an
// .mp4 holds the band at 3x (1920x1080, what video sites expect), and an
// .mkv, the PNG pictures and the raw frames the whole frame at 1x. Raw
// frames are never enlarged.
OutputLook videoLook(const RenderOptions& options);
OutputLook picturesLook(const RenderOptions& options);
View rawView(const RenderOptions& options);
// Rows of the FrameBuffer that a view holds.
int viewTop(View view);
int viewRows(View view);

// False with a message naming the faulty option.
bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error);

// Seconds ("75", "1.5") or minutes and seconds ("1:15", "1:15.25"), to the microsecond.
bool parseTime(const std::string& text, int64_t& micros);

// "60", "29.97" or "60000/1001"; positive, reduced.
bool parseFrameRate(const std::string& text, FrameRate& rate);

// First pass (counted from 0) whose moment pass / fps is at or after the time.
uint64_t passAtOrAfter(int64_t micros, const FrameRate& rate);

// Audio samples before pass n at the given sample rate: floor(n * rate / fps),
// so every frame gets its exact share and the remainder carries over.
uint64_t samplesBeforePass(uint64_t pass, const FrameRate& rate, uint64_t sampleRate);
// First pass n whose samplesBeforePass(n) is at or past the sample.
uint64_t passAtOrAfterSample(uint64_t sample, const FrameRate& rate, uint64_t sampleRate);
