// picture_decoder.h - one JPEG picture in memory decoded to RGB565.
//
// libjpeg decodes to 24-bit RGB, and each pixel becomes RGB565 by dropping
// the low bits of each channel (no rounding, no dithering). Only colour
// pictures of at most 2000x480 pixels are taken. The library's own messages
// and the refusal of an oversized picture go to standard error.
#pragma once
#include <cstddef>
#include <cstdint>

enum class DecodeFailure {
    None,
    Undecodable,  // the library has said why, but not which picture
    NotRgb,       // not three components; nothing said yet
    TooLarge,     // refused before decoding, and said so
    NoMemory,     // nothing said yet
};

// Decodes the JPEG file in the size bytes at jpeg (it may end before them;
// nothing after them is read) to a new RGB565 array, rows back to back
// (free with free()), or returns null. name is the picture's name for the
// messages. width and height, when given, receive the size (left alone when
// null is returned); failure, when given, says why null was returned.
uint16_t* loadImageFromMemory(const char* name, const uint8_t* jpeg, size_t size, int* width = nullptr,
                              int* height = nullptr, DecodeFailure* failure = nullptr);
