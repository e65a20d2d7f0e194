// framebuffer.h - the shared frame, the depth buffer and the 2D primitives.
//
// The FrameBuffer is 640x480 RGB565 pixels (bits 15-11 red, 10-5 green,
// 4-0 blue), row-major, pixel (x, y) at index y*640 + x, rows 1280 bytes
// apart. It is the display's pixel memory, valid from openDisplay to
// closeDisplay, and it is never cleared between frames: scenes paint a
// background once and then redraw only what moves.
//
// The DepthBuffer holds one signed 16-bit inverse depth per pixel, larger is
// nearer; clearDepthBuffer sets every entry to -1. It rewrites only what can
// hold anything else: the rasteriser reports the entries it writes
// (markDepthWritten), and whoever puts a buffer of unknown contents in place
// calls forgetDepthBufferContents, after which the next clear covers the
// whole buffer (a DepthBuffer pointer other than the one last cleared is
// taken the same way).
//
// None of the primitives checks or clips: callers keep every area they pass
// inside the arrays. Pixel value 0xFFFF is the transparent key of the keyed
// copies. Colours are ints of which the low 16 bits are the RGB565 word.
#pragma once
#include <cstdint>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
constexpr int ScreenPixels = ScreenWidth * ScreenHeight;
// The letterbox band, rows 60-419: the picture a viewer sees (the rows
// above and below it stay black).
constexpr int LetterboxBandTop = 60;
constexpr int LetterboxBandRows = 360;

extern uint16_t* FrameBuffer;
extern int16_t* DepthBuffer;

// DepthBuffer entries first <= index < end may differ from -1 since the last
// clear (none while first >= end).
extern int DepthWrittenFirst;
extern int DepthWrittenEnd;
inline void markDepthWritten(int first, int end)
{
    DepthWrittenFirst = first < DepthWrittenFirst ? first : DepthWrittenFirst;
    DepthWrittenEnd = end > DepthWrittenEnd ? end : DepthWrittenEnd;
}
void forgetDepthBufferContents();

extern uint16_t ColourWhite;   // 0xFFFF once the display is open
extern uint16_t ColourOrange;  // 0xFCC1
extern uint16_t ColourBlue;    // 0x8DFF

// Rectangle of width x height FrameBuffer pixels starting at index start.
void fillRect(int start, int width, int height, int colour);
// FrameBuffer pixels with x0 <= x < x1 and y0 <= y < y1.
void fillBounds(int x0, int y0, int x1, int y1, int colour);
// count/2 32-bit words from source to destination (an odd last pixel is not copied).
void copyPixels(uint16_t* destination, const uint16_t* source, int count);
// The width x height rectangle at (x, y) of a 640-wide destination, from the
// same columns of a 640-wide source, sourceRowShift rows further down there:
// destination row y takes source row y + sourceRowShift (0: the same place).
void copyRect(uint16_t* destinationBase, const uint16_t* sourceBase, int x, int y, int width, int height,
              int sourceRowShift);
// As copyRect, skipping source pixels equal to 0xFFFF.
void copyRectKeyed(uint16_t* destinationBase, const uint16_t* sourceBase, int x, int y, int width, int height,
                   int sourceRowShift);
// Every pixel of the rectangle becomes the per-channel 50 % mix with colour.
void blendRectHalf(uint16_t* destinationBase, int x, int y, int width, int height, int colour);
// rows of width pixels (two at a time), then the skips in bytes.
void copyStrided(uint16_t* destination, const uint16_t* source, int width, int rows,
                 int destinationSkip, int sourceSkip);
// As copyStrided, pixel by pixel, skipping source pixels equal to 0xFFFF.
void copyStridedKeyed(uint16_t* destination, const uint16_t* source, int width, int rows,
                      int destinationSkip, int sourceSkip);
// Every DepthBuffer byte becomes 0xFF (every entry -1).
void clearDepthBuffer();

