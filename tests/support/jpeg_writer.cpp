// jpeg_writer.cpp - libjpeg compression of test pictures into memory.
#include "support/jpeg_writer.h"

#include <csetjmp>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace testjpeg {

namespace {

// Compresses pixels to JPEG bytes in memory with libjpeg. encodeRgb565 widens each word through
// widenRgb565 and passes the result to encodeRgb888, which hands RGB on as it is or turns it into
// inks first; encodeSamples then drives libjpeg. A libjpeg error never returns to the call that
// raised it: the error hook jumps back into encodeSamples, which frees its buffers and answers
// with an empty string.
struct ErrorJump {
    // Must stay the first member: info.err points here, and jumpOnError casts that pointer back to
    // the whole ErrorJump.
    jpeg_error_mgr standard;
    std::jmp_buf jumpBack;
};

[[noreturn]] void jumpOnError(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jumpBack, 1);
}

// samples: width*height*components bytes, RGB or (with cmyk) the inks.
std::string encodeSamples(const uint8_t* samples, int width, int height, const JpegOptions& options)
{
    const int inputComponents = options.cmyk ? 4 : 3;
    jpeg_compress_struct info;
    ErrorJump errors;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = jumpOnError;
    // The library keeps out pointing at its growing buffer; its address has
    // escaped to the library, so it is read from memory after a jump.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // setjmp gives 0 on the first pass; the longjmp in jumpOnError comes back here with 1. The
    // jpeg_mem_dest buffer is not released by jpeg_destroy_compress, so out is freed separately.
    if (setjmp(errors.jumpBack)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = inputComponents;
    info.in_color_space = options.cmyk ? JCS_CMYK : JCS_RGB;
    // Reads in_color_space, so that has to be set before, and resets the coding options, so the
    // choices below have to come after.
    jpeg_set_defaults(&info);
    if (options.components == 1)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    else if (options.rgbComponents)
        jpeg_set_colorspace(&info, JCS_RGB);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&info);
    if (options.arithmetic)
        info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which makes it the loop's counter.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + static_cast<size_t>(info.next_scanline) * width * inputComponents);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // out and size are final only after jpeg_finish_compress; the bytes are copied before the
    // buffer goes.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

}  // namespace

std::string encodeRgb888(const uint8_t* rgb, int width, int height, const JpegOptions& options)
{
    if (!options.cmyk)
        return encodeSamples(rgb, width, height, options);
    std::vector<uint8_t> inks(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        // Pure red 255, 0, 0 becomes the inks 0, 255, 255, with black 0.
        for (int c = 0; c < 3; ++c)
            inks[4 * i + c] = static_cast<uint8_t>(255 - rgb[3 * i + c]);
        inks[4 * i + 3] = 0;
    }
    return encodeSamples(inks.data(), width, height, options);
}

void widenRgb565(uint16_t pixel, uint8_t rgb[3])
{
    // 0xFCC1 holds the channels 31, 38 and 1, which become 252, 154 and 12.
    rgb[0] = static_cast<uint8_t>(((pixel >> 11) << 3) | 4);
    rgb[1] = static_cast<uint8_t>((((pixel >> 5) & 63) << 2) | 2);
    rgb[2] = static_cast<uint8_t>(((pixel & 31) << 3) | 4);
}

std::string encodeRgb565(const uint16_t* pixels, int width, int height, const JpegOptions& options)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
        widenRgb565(pixels[i], &rgb[3 * i]);
    return encodeRgb888(rgb.data(), width, height, options);
}

}  // namespace testjpeg
