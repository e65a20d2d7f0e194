// frame_fixture.h - a FrameBuffer and DepthBuffer owned by a test.
//
// Scene and primitive tests draw into these exactly as the show draws into
// the display's memory: the FrameBuffer has the 60 spare rows in front of it
// and the shared colours are set as openDisplay sets them.
#pragma once
#include <cstdint>
#include <algorithm>
#include <vector>

#include "render/framebuffer.h"

struct TestFrame {
    std::vector<uint16_t> pixels;  // lead rows + 480 rows
    std::vector<int16_t> depth;

    explicit TestFrame(uint16_t fill = 0)
        : pixels(static_cast<size_t>(FrameBufferLeadRows + ScreenHeight) * ScreenWidth, fill),
          depth(ScreenPixels, 0)
    {
        FrameBuffer = pixels.data() + FrameBufferLeadRows * ScreenWidth;
        DepthBuffer = depth.data();
        forgetDepthBufferContents();
        ColourWhite = 0xFFFF;
        ColourOrange = 0xFCC1;
        ColourBlue = 0x8DFF;
    }
    ~TestFrame()
    {
        FrameBuffer = nullptr;
        DepthBuffer = nullptr;
    }
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    uint16_t at(int x, int y) const { return FrameBuffer[y * ScreenWidth + x]; }
    void fill(uint16_t value) { std::fill(pixels.begin(), pixels.end(), value); }
    // The 640x480 frame as it is now, for comparing before and after a call.
    std::vector<uint16_t> snapshot() const
    {
        return std::vector<uint16_t>(FrameBuffer, FrameBuffer + ScreenPixels);
    }
};
