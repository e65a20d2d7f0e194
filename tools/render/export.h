// export.h - writing rendered passes to video files, pictures and raw frames.
//
// The render thread hands every exported pass to exportFrame and goes on
// with the next one; copies of the frame and its audio travel through a few
// slots to worker threads (colour conversion, PNG files) and, in the order
// of the passes, to one writer thread (encoders, muxer, raw file). When all
// slots are busy exportFrame waits, so the show is never rendered further
// ahead of the encoder than the slots allow.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/render/options.h"

struct ExportSettings {
    std::string videoFile;  // .mp4: H.264 + AAC; .mkv: FFV1 + FLAC; empty: none
    OutputLook video;
    std::string framesDir;  // PNG pictures of passes 1, 1 + every, ...; empty: none
    uint32_t every = 1;
    OutputLook pictures;
    std::string rawFile;    // little-endian RGB565 frames, 640 pixels a row; empty: none
    View raw = View::Frame;
    FrameRate fps;
    std::string crf = "18";
    std::string preset = "veryfast";
};

// Opens every output and starts the threads; false with a message when an
// output cannot be written or an encoder is missing.
bool exportOpen(const ExportSettings& settings, std::string& error);
// One pass of the clip: its number (from 1), its frame and its audio
// (interleaved stereo at 48 kHz).
void exportFrame(uint64_t pass, const uint16_t* frame, const int16_t* audio, size_t samples);
// True once a write has failed; exportClose gives the message.
bool exportFailed();
// Frames the writer has finished.
uint64_t exportFramesWritten();
// Waits for every frame handed over, finishes and closes the files.
bool exportClose(std::string& error);
