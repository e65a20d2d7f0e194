// frame_checksum.h - one running number for what a run of frames drew.
//
// Tests that pin what is drawn over many frames or calls fold the
// FrameBuffer (frameCrc), or the FrameBuffer and the DepthBuffer
// (foldFrameAndDepth), of each frame into one running CRC-32 and compare
// it with a recorded value; expectFrameCheckpoints compares it at a few
// recorded frames, so a changed pixel or depth anywhere in the run shows,
// and the first failing checkpoint says roughly where.
#pragma once
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "render/framebuffer.h"

// CRC-32 of FrameBuffer rows firstRow to lastRow (the whole frame unless
// told), continued from running.
inline uint32_t frameCrc(uint32_t running, int firstRow = 0, int lastRow = ScreenHeight - 1)
{
    return static_cast<uint32_t>(crc32(running, reinterpret_cast<const Bytef*>(FrameBuffer + firstRow * ScreenWidth),
                                       static_cast<uInt>((lastRow - firstRow + 1) * ScreenWidth * 2)));
}

inline uint32_t foldFrameAndDepth(uint32_t running)
{
    return static_cast<uint32_t>(
        crc32(frameCrc(running), reinterpret_cast<const Bytef*>(DepthBuffer), ScreenPixels * 2));
}

struct FrameCheckpoint {
    int frame;     // counting the scene's first frame as 0
    uint32_t crc;  // foldFrameAndDepth over every frame up to and including it
};

// Runs frame() for the frames 0 up to the last checkpoint's, folding each
// frame into the running CRC and checking it at every checkpoint.
template <typename Frame, size_t N>
void expectFrameCheckpoints(const FrameCheckpoint (&checkpoints)[N], Frame frame)
{
    uint32_t crc = 0;
    const FrameCheckpoint* next = checkpoints;
    for (int f = 0; f <= checkpoints[N - 1].frame; ++f) {
        frame();
        crc = foldFrameAndDepth(crc);
        if (f == next->frame) {
            EXPECT_EQ(crc, next->crc) << "frame " << f;
            ++next;
        }
    }
}
