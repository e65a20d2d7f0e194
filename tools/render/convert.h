// convert.h - RGB565 frames to the pixel layouts the encoders take.
//
// Every conversion enlarges by a whole factor with nearest-neighbour
// sampling (each FrameBuffer pixel becomes a scale x scale block), so the
// exported pictures keep the hard pixels of the show. The YUV conversion is
// BT.601 with limited range, 4:2:0; when a chroma sample covers pixels of
// different colours (odd scales) it takes their average. The RGB layouts
// widen each channel by repeating its top bits, which keeps every RGB565
// word recoverable.
#pragma once
#include <cstdint>

// Each takes rows FrameBuffer rows (640 pixels each, back to back) from
// picture on: the whole frame, or the band.
//
// Y plane (640*scale x rows*scale) and two quarter-size chroma planes.
void convertToYuv420(const uint16_t* picture, int rows, int scale, uint8_t* y, int yStride, uint8_t* u,
                     int uStride, uint8_t* v, int vStride);
// The same, one 2x2 output block at a time for any scale: the plain form
// the faster scales are checked against.
void convertToYuv420Plain(const uint16_t* picture, int rows, int scale, uint8_t* y, int yStride, uint8_t* u,
                          int uStride, uint8_t* v, int vStride);
// Four bytes per pixel: blue, green, red, 0.
void convertToBgr0(const uint16_t* picture, int rows, int scale, uint8_t* out, int stride);
// Three bytes per pixel: red, green, blue.
void convertToRgb24(const uint16_t* picture, int rows, int scale, uint8_t* out, int stride);
