// frame_fixture.h - a FrameBuffer and DepthBuffer owned by a test.
//
// Scene and primitive tests draw into these exactly as the show draws into
// the display's memory: the FrameBuffer is exactly 640x480 pixels (the
// sanitizer build reports any access beside it) and the shared colours are
// set as openDisplay sets them. A test that checks in every build that
// nothing is written beside the frame asks for guard rows: that many rows
// of the fill value above and below the frame, in the same allocation.
#pragma once
#include <cstdint>
#include <algorithm>
#include <vector>

#include "render/framebuffer.h"

struct TestFrame {
    std::vector<uint16_t> pixels;  // guard rows, 480 rows, guard rows
    std::vector<int16_t> depth;
    int guardRows;

    explicit TestFrame(uint16_t fill = 0, int guardRows = 0)
        : pixels(static_cast<size_t>(ScreenHeight + 2 * guardRows) * ScreenWidth, fill),
          depth(ScreenPixels, 0),
          guardRows(guardRows)
    {
        use();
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

    // Makes this frame the FrameBuffer and DepthBuffer (again).
    void use()
    {
        FrameBuffer = pixels.data() + static_cast<size_t>(guardRows) * ScreenWidth;
        DepthBuffer = depth.data();
    }
    uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y + guardRows) * ScreenWidth + x]; }
    void fill(uint16_t value) { std::fill(pixels.begin(), pixels.end(), value); }
    // The 640x480 frame as it is now, for comparing before and after a call.
    std::vector<uint16_t> snapshot() const
    {
        const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(guardRows) * ScreenWidth;
        return std::vector<uint16_t>(first, first + ScreenPixels);
    }
    // Whether every guard pixel still holds value.
    bool guardsHold(uint16_t value) const
    {
        const auto guard = static_cast<std::ptrdiff_t>(guardRows) * ScreenWidth;
        const auto holds = [value](uint16_t p) { return p == value; };
        return std::all_of(pixels.begin(), pixels.begin() + guard, holds) &&
               std::all_of(pixels.end() - guard, pixels.end(), holds);
    }
};
