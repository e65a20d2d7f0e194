// picture_decoder.cpp - a JPEG file in memory to an RGB565 array, through libjpeg.
//
// The library's standard error manager prints its messages; its fatal-error
// routine is replaced by one that prints and jumps back here, where the
// decoder and every buffer are released.
#include "driver/picture_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "render/framebuffer.h"

namespace {

// The scroller strip is the widest picture, the full screen the tallest.
constexpr int MaxPictureWidth = 2000;
constexpr int MaxPictureHeight = ScreenHeight;

struct DecodeErrorManager {
    jpeg_error_mgr standard;  // first, so the library's pointer is ours too
    std::jmp_buf jumpBack;
};

[[noreturn]] void reportAndJumpBack(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<DecodeErrorManager*>(info->err)->jumpBack, 1);
}

uint16_t* decode(const char* name, const uint8_t* jpeg, size_t size, int* width, int* height, DecodeFailure* why)
{
    *why = DecodeFailure::None;

    jpeg_decompress_struct info;
    DecodeErrorManager errors;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = reportAndJumpBack;
    // Touched after setjmp and needed after the jump: kept out of registers.
    JSAMPROW* volatile rows = nullptr;
    JSAMPLE* volatile samples = nullptr;
    if (setjmp(errors.jumpBack)) {
        jpeg_destroy_decompress(&info);
        std::free(samples);
        std::free(rows);
        *why = DecodeFailure::Undecodable;
        return nullptr;
    }

    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // A header is free to claim 65535 x 65535 pixels: gigabytes to hold and
    // minutes to decode from a file of a few hundred bytes. No reader of the
    // show looks beyond the widest and tallest picture it has.
    if (info.image_width > MaxPictureWidth || info.image_height > MaxPictureHeight) {
        std::fprintf(stderr, "%s is %ux%u, larger than any picture of the show (%dx%d)\n", name,
                     static_cast<unsigned>(info.image_width), static_cast<unsigned>(info.image_height),
                     MaxPictureWidth, MaxPictureHeight);
        jpeg_destroy_decompress(&info);
        *why = DecodeFailure::TooLarge;
        return nullptr;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    const size_t w = info.output_width;
    const size_t h = info.output_height;
    const size_t rowBytes = w * static_cast<size_t>(info.output_components);
    rows = static_cast<JSAMPROW*>(std::malloc(h * sizeof(JSAMPROW)));
    samples = static_cast<JSAMPLE*>(std::malloc(rowBytes * h));
    // libjpeg-turbo would widen a grey file to three equal channels; the
    // pictures are colour pictures, so a file of other than three
    // components is refused whatever the library offers to make of it.
    const bool colour = info.num_components == 3 && info.output_components == 3;
    if (!rows || !samples || !colour) {
        jpeg_destroy_decompress(&info);
        std::free(samples);
        std::free(rows);
        *why = (rows && samples) ? DecodeFailure::NotRgb : DecodeFailure::NoMemory;
        return nullptr;
    }
    for (size_t i = 0; i < h; ++i)
        rows[i] = samples + i * rowBytes;
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, &rows[info.output_scanline], 1);

    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(rows);

    uint16_t* pixels = static_cast<uint16_t*>(std::calloc(w * h, sizeof(uint16_t)));
    if (!pixels) {
        std::free(samples);
        *why = DecodeFailure::NoMemory;
        return nullptr;
    }
    // RGB565 by truncation: no rounding, no dithering.
    const JSAMPLE* rgb = samples;
    for (size_t i = 0, n = w * h; i < n; ++i, rgb += 3)
        pixels[i] = static_cast<uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
    std::free(samples);
    if (width)
        *width = static_cast<int>(w);
    if (height)
        *height = static_cast<int>(h);
    return pixels;
}

}  // namespace

uint16_t* loadImageFromMemory(const char* name, const uint8_t* jpeg, size_t size, int* width, int* height,
                              DecodeFailure* failure)
{
    DecodeFailure why;
    uint16_t* pixels = decode(name, jpeg, size, width, height, &why);
    if (failure)
        *failure = why;
    return pixels;
}
