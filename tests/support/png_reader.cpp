// png_reader.cpp - a PNG file decoded with FFmpeg.
#include "support/png_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>

// Decodes a whole PNG held in memory by sending it to FFmpeg as a single packet and copying the
// one frame that comes back. The picture is filled in only after every step has succeeded, so each
// failure returns it with width 0.
DecodedPicture decodePng(const std::string& bytes)
{
    DecodedPicture picture;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PNG);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder)
        return picture;
    // AV_EF_EXPLODE turns a failed checksum into a decoding error instead of a picture with damage
    // in it.
    decoder->err_recognition = AV_EF_CRCCHECK | AV_EF_EXPLODE;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avcodec_open2(decoder, codec, nullptr) == 0 &&
        av_new_packet(packet, static_cast<int>(bytes.size())) == 0) {
        std::copy(bytes.begin(), bytes.end(), packet->data);
        if (avcodec_send_packet(decoder, packet) == 0 && avcodec_receive_frame(decoder, frame) == 0 &&
            (frame->format == AV_PIX_FMT_RGBA || frame->format == AV_PIX_FMT_RGB24)) {
            picture.width = frame->width;
            picture.height = frame->height;
            picture.channels = frame->format == AV_PIX_FMT_RGBA ? 4 : 3;
            for (int y = 0; y < frame->height; ++y) {
                // FFmpeg may pad its rows, so linesize can exceed the pixel bytes; copying row by
                // row drops the padding.
                const uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
                picture.pixels.insert(picture.pixels.end(), row, row + picture.channels * frame->width);
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    return picture;
}
