// jpeg_writer.cpp - libjpeg compression into memory.
#include "tools/assets/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>

// Compresses a canvas to a JPEG held in memory: the pixels are flattened to RGB bytes, libjpeg is
// fed one row at a time, and the finished stream is copied into the returned vector. The
// individual settings follow jpeg_set_defaults, which would overwrite them, and come before
// jpeg_start_compress, which fixes them.
std::vector<uint8_t> encodeJpeg(const Canvas& canvas, int quality)
{
    std::vector<uint8_t> rgb = canvasBytes(canvas);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(canvas.width);
    cinfo.image_height = JDIMENSION(canvas.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = TRUE;
    cinfo.write_JFIF_header = TRUE;
    // Full-resolution chroma: keyed areas must not bleed colour into their white.
    for (int i = 0; i < 3; i++) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * canvas.width * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // libjpeg allocated this buffer itself and jpeg_destroy_compress does not release it, so it is
    // freed here, after the copy.
    free(buffer);
    return out;
}
