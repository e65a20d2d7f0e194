// frame_checksum.h - one running number for what a run of frames drew.
//
// Scene tests that pin a scene's output over many frames fold the
// FrameBuffer and the DepthBuffer of each frame into one running CRC-32 and
// compare it at a few recorded frames, so a changed pixel or depth anywhere
// in the run shows, and the first failing checkpoint says roughly where.
#pragma once
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "render/framebuffer.h"

inline uint32_t foldFrameAndDepth(uint32_t running)
{
    running = static_cast<uint32_t>(
        crc32(running, reinterpret_cast<const Bytef*>(FrameBuffer), ScreenPixels * 2));
    return static_cast<uint32_t>(
        crc32(running, reinterpret_cast<const Bytef*>(DepthBuffer), ScreenPixels * 2));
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
