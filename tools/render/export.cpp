// export.cpp - the export pipeline: slots, workers, the writer, the encoders.
//
// Stages: exportFrame (render thread) copies a pass into a free slot; a
// worker converts it to the encoder's pixel layout and writes its PNG when
// one is due; the writer takes the slots strictly in pass order, feeds the
// audio and video encoders, muxes their packets and appends raw frames,
// then frees the slot. x264 keeps its own threads busy meanwhile, so the
// writer mostly hands frames over and waits for the encoder.
#include "tools/render/export.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os.h"
#include "platform/platform.h"
#include "render/framebuffer.h"
#include "tools/render/convert.h"

namespace {

// Eight slots are allocated once and go round by index through freeSlots, toConvert and inOrder,
// so no picture buffer is allocated per pass in the normal run. One mutex and one condition
// variable serve the render thread, the workers and the writer, while a slot's contents are
// touched without the lock by whichever thread holds it at that stage. exportOpen must succeed
// before the first exportFrame, and exportClose drains the queues, joins the threads and flushes
// the encoders. The first failure sets a flag that turns the remaining work into empty passes
// until the close reports it.
constexpr int SampleRate = sys::SongSampleRate;
constexpr int SlotCount = 8;

// Filled by exportFrame, converted by one worker, then read by the writer. samples counts stereo
// pairs, so audio holds twice as many values. video stays null when no video file is written, and
// the worker then skips that conversion.
struct Slot {
    std::vector<uint16_t> pixels;
    std::vector<int16_t> audio;  // interleaved stereo
    size_t samples = 0;
    uint64_t pass = 0;
    bool picture = false;  // a PNG is due for this pass
    bool ready = false;    // converted, waiting for the writer
    AVFrame* video = nullptr;
};

// Owns the context. The stream belongs to the container and goes away with it, so it is not freed
// here.
struct Encoder {
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
};

// Set in exportOpen before any thread starts and read without a lock afterwards, so it must not
// change while the threads run.
ExportSettings settings;
int videoWidth = 0;
int videoHeight = 0;
int pngWidth = 0;
int pngHeight = 0;
bool lossless = false;  // .mkv

Slot slots[SlotCount];
// Guards the three queues, closing, brokenMessage and every slot's ready flag. It is not held
// during conversion, encoding or file writes.
std::mutex mutex;
std::condition_variable changed;
std::deque<int> freeSlots;
std::deque<int> toConvert;
// Slots in the order exportFrame was called. An index is in toConvert and here at once, so a
// worker can finish a later pass first without changing the output order.
std::deque<int> inOrder;
bool closing = false;
std::vector<std::thread> workers;
std::thread writer;

std::atomic<bool> broken{false};
std::string brokenMessage;  // the first failure; under mutex
std::atomic<uint64_t> framesWritten{0};

// From here to rawStream the state has no lock: the writer thread uses it while running, and
// exportOpen and exportClose use it only before the writer starts or after it is joined.
AVFormatContext* container = nullptr;
Encoder video;
Encoder audio;
AVFrame* audioFrame = nullptr;
AVPacket* packet = nullptr;
int audioFrameSize = 0;
std::vector<int16_t> pendingAudio;  // interleaved samples not yet encoded
size_t pendingSamples = 0;
int64_t audioSamplesSent = 0;
int64_t videoFramesSent = 0;
FILE* rawStream = nullptr;

// The exchange lets only the first caller store its message, so later errors caused by the first
// do not replace it. It takes the mutex itself and must not be called with the mutex held.
void breakExport(const std::string& message)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!broken.exchange(true))
        brokenMessage = message;
}

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE];
    av_strerror(code, text, sizeof text);
    return text;
}

// ---- Encoders and muxer --------------------------------------------------

bool openEncoder(Encoder& e, const AVCodec* codec, AVDictionary** codecOptions, std::string& error)
{
    // Must be set before avcodec_open2: containers such as MP4 keep the codec headers once in the
    // file header instead of in the packets.
    if (container->oformat->flags & AVFMT_GLOBALHEADER)
        e.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(e.context, codec, codecOptions);
    if (r < 0) {
        error = std::string("cannot start the ") + codec->name + " encoder: " + avError(r);
        return false;
    }
    e.stream = avformat_new_stream(container, nullptr);
    if (!e.stream) {
        error = "out of memory";
        return false;
    }
    // Only a wish: avformat_write_header may choose another time base, which is why encode
    // rescales every packet.
    e.stream->time_base = e.context->time_base;
    // Copied after the encoder is open, because opening fills in the extradata the muxer needs.
    r = avcodec_parameters_from_context(e.stream->codecpar, e.context);
    if (r < 0) {
        error = "cannot describe the stream: " + avError(r);
        return false;
    }
    return true;
}

// The named encoder, with a fresh context in e.
const AVCodec* findEncoder(const char* name, Encoder& e, std::string& error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        error = std::string("this FFmpeg has no ") + name + " encoder";
        return nullptr;
    }
    e.context = avcodec_alloc_context3(codec);
    if (!e.context) {
        error = "out of memory";
        return nullptr;
    }
    return codec;
}

bool openVideo(std::string& error)
{
    const AVCodec* codec = findEncoder(lossless ? "ffv1" : "libx264", video, error);
    if (!codec)
        return false;
    AVCodecContext* c = video.context;
    c->width = videoWidth;
    c->height = videoHeight;
    // The time base is the frame rate turned over, so a pts is simply a frame number: at 60/1 the
    // base is 1/60 and frame 90 falls at 1.5 seconds.
    c->time_base = AVRational{static_cast<int>(settings.fps.denominator), static_cast<int>(settings.fps.numerator)};
    c->framerate = AVRational{static_cast<int>(settings.fps.numerator), static_cast<int>(settings.fps.denominator)};
    c->sample_aspect_ratio = AVRational{1, 1};
    c->thread_count = 0;  // as many as the machine has
    AVDictionary* options = nullptr;
    if (lossless) {
        c->pix_fmt = AV_PIX_FMT_BGR0;
        c->level = 3;  // FFV1 version 3: slices, coded in parallel
        c->thread_type = FF_THREAD_SLICE;
        c->gop_size = 1;
    } else {
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // These tags must agree with the arithmetic in convert.cpp, BT.601 weights and limited
        // range. Changing either side alone makes players show wrong colours.
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_primaries = AVCOL_PRI_SMPTE170M;
        c->color_trc = AVCOL_TRC_SMPTE170M;
        c->color_range = AVCOL_RANGE_MPEG;
        av_dict_set(&options, "preset", settings.preset.c_str(), 0);
        av_dict_set(&options, "crf", settings.crf.c_str(), 0);
    }
    const bool ok = openEncoder(video, codec, &options, error);
    // avcodec_open2 takes out the options it used and leaves the others in the dictionary, so it
    // is freed on success and on failure alike.
    av_dict_free(&options);
    if (ok)
        video.stream->avg_frame_rate = c->framerate;
    return ok;
}

bool openAudio(std::string& error)
{
    const AVCodec* codec = findEncoder(lossless ? "flac" : "aac", audio, error);
    if (!codec)
        return false;
    AVCodecContext* c = audio.context;
    c->sample_rate = SampleRate;
    // FLAC gets the samples as they come, interleaved 16 bit. AAC wants floats with one plane per
    // channel, and encodeAudioFrame makes that split.
    c->sample_fmt = lossless ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    c->time_base = AVRational{1, SampleRate};
    if (!lossless)
        c->bit_rate = 192000;
    if (!openEncoder(audio, codec, nullptr, error))
        return false;
    // Valid only after opening, when the encoder has set it. Zero means that any length is
    // accepted, and 4096 is then used.
    audioFrameSize = c->frame_size > 0 ? c->frame_size : 4096;
    audioFrame = av_frame_alloc();
    audioFrame->format = c->sample_fmt;
    audioFrame->sample_rate = SampleRate;
    av_channel_layout_copy(&audioFrame->ch_layout, &c->ch_layout);
    audioFrame->nb_samples = audioFrameSize;
    const int r = av_frame_get_buffer(audioFrame, 0);
    if (r < 0) {
        error = "out of memory";
        return false;
    }
    // Room for less than one audio frame left over plus up to a second of new samples. writeAudio
    // does not check this, so one pass must not bring more than SampleRate samples.
    pendingAudio.assign(static_cast<size_t>(2) * (audioFrameSize + SampleRate), 0);
    return true;
}

// Sends one frame (null: the end) and writes every packet that comes out.
bool encode(Encoder& e, AVFrame* frame)
{
    // Every call drains the encoder until it asks for more input, so the next send is not refused
    // for packets still waiting.
    int r = avcodec_send_frame(e.context, frame);
    if (r < 0) {
        breakExport(std::string("the ") + e.context->codec->name + " encoder failed: " + avError(r));
        return false;
    }
    for (;;) {
        r = avcodec_receive_packet(e.context, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            breakExport(std::string("the ") + e.context->codec->name + " encoder failed: " + avError(r));
            return false;
        }
        // From encoder units to stream units: with a 1/60 encoder base and a 1/15360 stream base,
        // pts 3 becomes 768.
        av_packet_rescale_ts(packet, e.context->time_base, e.stream->time_base);
        packet->stream_index = e.stream->index;
        // The muxer takes over the packet's data and leaves it blank, so the shared packet can be
        // used again at once without an unref. It also holds packets back to interleave audio and
        // video by time.
        r = av_interleaved_write_frame(container, packet);
        if (r < 0) {
            breakExport("cannot write " + settings.videoFile + ": " + avError(r));
            return false;
        }
    }
}

// Encodes count samples from the front of pendingAudio as one audio frame.
bool encodeAudioFrame(int count)
{
    // The encoder may still refer to the last frame's buffer, and writing into it would change
    // sound already handed over. A replacement buffer is sized by the current nb_samples, so a
    // short frame may only be the last one.
    int r = av_frame_make_writable(audioFrame);
    if (r < 0) {
        breakExport("out of memory");
        return false;
    }
    audioFrame->nb_samples = count;
    const int16_t* in = pendingAudio.data();
    if (lossless) {
        std::memcpy(audioFrame->data[0], in, static_cast<size_t>(count) * 2 * sizeof(int16_t));
    } else {
        float* left = reinterpret_cast<float*>(audioFrame->data[0]);
        float* right = reinterpret_cast<float*>(audioFrame->data[1]);
        for (int i = 0; i < count; ++i) {
            // Maps the 16-bit range to -1.0 up to just under 1.0: -32768 gives -1.0 and 16384
            // gives 0.5.
            left[i] = in[2 * i] * (1.0f / 32768.0f);
            right[i] = in[2 * i + 1] * (1.0f / 32768.0f);
        }
    }
    audioFrame->pts = audioSamplesSent;
    audioSamplesSent += count;
    pendingSamples -= static_cast<size_t>(count);
    // The rest moves to the front so that the next frame again starts at index 0. The ranges can
    // overlap, hence memmove.
    std::memmove(pendingAudio.data(), pendingAudio.data() + 2 * count, pendingSamples * 2 * sizeof(int16_t));
    return encode(audio, audioFrame);
}

// Collects passes until whole audio frames are there. With a frame size of 1024 and passes of 800
// samples, the first pass encodes nothing, the second makes 1600, encodes 1024 and keeps 576. Less
// than one frame remains on success, and finishContainer sends it.
bool writeAudio(const int16_t* samples, size_t count)
{
    std::memcpy(pendingAudio.data() + 2 * pendingSamples, samples, count * 2 * sizeof(int16_t));
    pendingSamples += count;
    while (pendingSamples >= static_cast<size_t>(audioFrameSize))
        if (!encodeAudioFrame(audioFrameSize))
            return false;
    return true;
}

// ---- PNG pictures --------------------------------------------------------

struct PictureEncoder {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
};

// Opens the encoder at the first picture, so a worker that gets none does not pay for it. The size
// is fixed from then on by pngWidth and pngHeight.
bool writePicture(PictureEncoder& p, const Slot& slot)
{
    if (!p.context) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
        if (!codec) {
            breakExport("this FFmpeg has no PNG encoder");
            return false;
        }
        p.context = avcodec_alloc_context3(codec);
        p.context->width = pngWidth;
        p.context->height = pngHeight;
        p.context->pix_fmt = AV_PIX_FMT_RGB24;
        p.context->time_base = AVRational{1, 1};
        const int r = avcodec_open2(p.context, codec, nullptr);
        if (r < 0) {
            breakExport("cannot start the PNG encoder: " + avError(r));
            return false;
        }
        p.frame = av_frame_alloc();
        p.frame->format = AV_PIX_FMT_RGB24;
        p.frame->width = pngWidth;
        p.frame->height = pngHeight;
        p.packet = av_packet_alloc();
        if (av_frame_get_buffer(p.frame, 0) < 0) {
            breakExport("out of memory");
            return false;
        }
    }
    if (av_frame_make_writable(p.frame) < 0) {
        breakExport("out of memory");
        return false;
    }
    const View view = settings.pictures.view;
    convertToRgb24(slot.pixels.data() + viewTop(view) * ScreenWidth, viewRows(view), settings.pictures.scale,
                   p.frame->data[0], p.frame->linesize[0]);
    // PNG gives one packet for each frame without delay, so a single receive after the send is
    // enough and no flush is needed.
    int r = avcodec_send_frame(p.context, p.frame);
    if (r >= 0)
        r = avcodec_receive_packet(p.context, p.packet);
    if (r < 0) {
        breakExport("the PNG encoder failed: " + avError(r));
        return false;
    }
    char name[32];
    // Pass 42 becomes /pass000042.png. Even a 20-digit pass number needs only 30 bytes with the
    // ending zero.
    std::snprintf(name, sizeof name, "/pass%06llu.png", static_cast<unsigned long long>(slot.pass));
    const std::string path = settings.framesDir + name;
    FILE* f = sys::openFile(path.c_str(), "wb");
    bool ok = f && std::fwrite(p.packet->data, 1, static_cast<size_t>(p.packet->size), f) ==
                       static_cast<size_t>(p.packet->size);
    // Buffered data may reach the disk only at the close, so a full disk can show up here although
    // fwrite succeeded.
    if (f && std::fclose(f) != 0)
        ok = false;
    av_packet_unref(p.packet);
    if (!ok) {
        breakExport("cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

void freePicture(PictureEncoder& p)
{
    avcodec_free_context(&p.context);
    av_frame_free(&p.frame);
    av_packet_free(&p.packet);
}

// ---- Threads -------------------------------------------------------------

void workerLoop()
{
    PictureEncoder pictures;
    for (;;) {
        int index;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [] { return !toConvert.empty() || closing; });
            // The wait ended with an empty queue, so closing is set. While entries remain they are
            // still converted, which lets exportClose lose no pass.
            if (toConvert.empty())
                break;
            index = toConvert.front();
            toConvert.pop_front();
        }
        Slot& slot = slots[index];
        if (!broken) {
            if (slot.video) {
                const uint16_t* picture = slot.pixels.data() + viewTop(settings.video.view) * ScreenWidth;
                const int rows = viewRows(settings.video.view);
                const int scale = settings.video.scale;
                AVFrame* f = slot.video;
                // Encoders keep references to frames they have not finished with, and the slot may
                // come round again before that. This call then gives the slot a buffer of its own
                // to write into.
                if (av_frame_make_writable(f) < 0) {
                    breakExport("out of memory");
                } else if (lossless) {
                    convertToBgr0(picture, rows, scale, f->data[0], f->linesize[0]);
                } else {
                    convertToYuv420(picture, rows, scale, f->data[0], f->linesize[0], f->data[1], f->linesize[1],
                                    f->data[2], f->linesize[2]);
                }
            }
            if (slot.picture)
                writePicture(pictures, slot);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set even after a failure, when nothing was converted: the writer waits for this flag
            // and would otherwise sleep forever.
            slot.ready = true;
        }
        // notify_all, because render thread, workers and writer sleep on the same condition
        // variable and a single wake-up could reach one that cannot use it.
        changed.notify_all();
    }
    freePicture(pictures);
}

// The raw file gets the unscaled RGB565 words in the machine's byte order. A pass counts as
// written only when all of its outputs succeeded, and any failure has already been reported
// through breakExport.
void writeSlot(Slot& slot)
{
    if (rawStream) {
        const size_t bytes = static_cast<size_t>(viewRows(settings.raw)) * ScreenWidth * sizeof(uint16_t);
        if (std::fwrite(slot.pixels.data() + viewTop(settings.raw) * ScreenWidth, 1, bytes, rawStream) != bytes) {
            breakExport("cannot write " + settings.rawFile + ": " + std::strerror(errno));
            return;
        }
    }
    if (container) {
        if (!writeAudio(slot.audio.data(), slot.samples))
            return;
        // Counts frames handed over, not pass numbers, so the video starts at 0 whatever the first
        // pass is called.
        slot.video->pts = videoFramesSent++;
        if (!encode(video, slot.video))
            return;
    }
    ++framesWritten;
}

void writerLoop()
{
    for (;;) {
        int index;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Only the front slot matters. If inOrder holds 3 and 4 and slot 4 is ready first, the
            // writer sleeps on until 3 is ready, then takes both in turn. It ends only when
            // closing is set and nothing is queued.
            changed.wait(lock, [] { return (!inOrder.empty() && slots[inOrder.front()].ready) || (closing && inOrder.empty()); });
            if (inOrder.empty())
                break;
            index = inOrder.front();
            inOrder.pop_front();
        }
        // After a failure the slots still go round, so the render thread
        // never waits for a writer that has stopped.
        if (!broken)
            writeSlot(slots[index]);
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Cleared before the slot is free again. A flag left over from the last round would
            // let the writer take the slot before its new picture is converted.
            slots[index].ready = false;
            freeSlots.push_back(index);
        }
        changed.notify_all();
    }
}

// hardware_concurrency may return 0 when the count is unknown, which gives one worker. Without a
// video, one core is left over for the rest: 6 cores give 5 workers, 16 give the limit of 8.
int workerCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    if (!settings.videoFile.empty())
        return cores >= 4 ? 2 : 1;  // x264 wants the rest
    const unsigned spare = cores > 1 ? cores - 1 : 1;
    return static_cast<int>(spare < 8 ? spare : 8);
}

// Runs after all threads are joined. The leftover samples go out first as a short frame, then a
// null frame makes each encoder give up the packets it still holds, and only then may the trailer
// be written.
bool finishContainer(std::string& error)
{
    bool ok = !broken;
    if (ok && pendingSamples > 0)
        ok = encodeAudioFrame(static_cast<int>(pendingSamples));
    if (ok)
        ok = encode(audio, nullptr) && encode(video, nullptr);
    if (container->pb) {
        // A trailer is written even after a failure: the frames already in
        // the file stay playable.
        const int r = av_write_trailer(container);
        if (r < 0 && ok) {
            breakExport("cannot finish " + settings.videoFile + ": " + avError(r));
            ok = false;
        }
        if (avio_closep(&container->pb) < 0 && ok) {
            breakExport("cannot finish " + settings.videoFile);
            ok = false;
        }
    }
    (void)error;
    return ok;
}

// Also works on a half-opened export, since the FFmpeg free functions accept null pointers and
// reset what they free. The file handle is closed before its container, because
// avformat_free_context does not close it.
void releaseAll()
{
    for (Slot& slot : slots) {
        av_frame_free(&slot.video);
        slot.pixels = std::vector<uint16_t>();
        slot.audio = std::vector<int16_t>();
    }
    avcodec_free_context(&video.context);
    avcodec_free_context(&audio.context);
    av_frame_free(&audioFrame);
    av_packet_free(&packet);
    if (container) {
        if (container->pb)
            avio_closep(&container->pb);
        avformat_free_context(container);
        container = nullptr;
    }
    if (rawStream) {
        std::fclose(rawStream);
        rawStream = nullptr;
    }
}

bool openRawFile(std::string& error)
{
    // The name "-" sends the raw frames to standard output.
    rawStream = settings.rawFile == "-" ? stdout : sys::openFile(settings.rawFile.c_str(), "wb");
    if (!rawStream) {
        error = "cannot write " + settings.rawFile + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The container and both encoders, the header written; on failure nothing
// stays open and a file begun is removed.
bool openVideoFile(std::string& error)
{
    const std::string& name = settings.videoFile;
    // The length test keeps size() - 4 from wrapping round on short names. Exactly .mkv or .MKV
    // selects Matroska with FFV1 and FLAC; any other name gets MP4 with H.264 and AAC. It must be
    // decided before the encoders open, since they read it.
    lossless = name.size() >= 4 &&
               (name.compare(name.size() - 4, 4, ".mkv") == 0 || name.compare(name.size() - 4, 4, ".MKV") == 0);
    int r = avformat_alloc_output_context2(&container, nullptr, lossless ? "matroska" : "mp4", name.c_str());
    if (r < 0) {
        error = "cannot set up " + name + ": " + avError(r);
        releaseAll();
        return false;
    }
    r = avio_open(&container->pb, name.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        error = "cannot write " + name + ": " + avError(r);
        releaseAll();
        return false;
    }
    packet = av_packet_alloc();
    // Video opens first and so becomes stream 0, audio stream 1. Both must exist before the header
    // is written.
    if (!openVideo(error) || !openAudio(error)) {
        releaseAll();
        platform::removeFile(name);
        return false;
    }
    r = avformat_write_header(container, nullptr);
    if (r < 0) {
        error = "cannot write " + name + ": " + avError(r);
        releaseAll();
        platform::removeFile(name);
        return false;
    }
    return true;
}

// Runs after openVideoFile, because the frames take their pixel format from the opened video
// encoder.
bool allocateSlots(std::string& error)
{
    // The extra sample leaves room for passes that come out one longer when the sample rate does
    // not divide evenly by the frame rate.
    const size_t audioPerFrame = static_cast<size_t>(samplesBeforePass(1, settings.fps, SampleRate) + 1);
    for (int i = 0; i < SlotCount; ++i) {
        Slot& slot = slots[i];
        slot.pixels.assign(ScreenPixels, 0);
        slot.audio.assign(2 * audioPerFrame, 0);
        if (container) {
            slot.video = av_frame_alloc();
            slot.video->format = video.context->pix_fmt;
            slot.video->width = videoWidth;
            slot.video->height = videoHeight;
            if (!slot.video || av_frame_get_buffer(slot.video, 0) < 0) {
                error = "out of memory";
                releaseAll();
                return false;
            }
        }
        freeSlots.push_back(i);
    }
    return true;
}

// The outputs are open from exportOpen to exportClose. A fatal sound error
// ends the program from inside the driver (std::exit): the encoders are
// still stopped and the files closed then, and a video without a frame is
// removed.
bool outputsOpen = false;

// Does nothing after a normal close, since exportClose clears outputsOpen first. As it joins the
// workers and the writer, the exit must not come from one of those threads.
void closeAtExit()
{
    if (!outputsOpen)
        return;
    std::string error;
    exportClose(error);
    if (framesWritten == 0 && !settings.videoFile.empty())
        platform::removeFile(settings.videoFile);
}

}  // namespace

bool exportOpen(const ExportSettings& s, std::string& error)
{
    settings = s;
    videoWidth = ScreenWidth * settings.video.scale;
    videoHeight = viewRows(settings.video.view) * settings.video.scale;
    pngWidth = ScreenWidth * settings.pictures.scale;
    pngHeight = viewRows(settings.pictures.view) * settings.pictures.scale;
    av_log_set_level(AV_LOG_ERROR);

    if (!settings.rawFile.empty() && !openRawFile(error))
        return false;
    if (!settings.videoFile.empty() && !openVideoFile(error))
        return false;
    if (!allocateSlots(error))
        return false;
    closing = false;
    const int count = workerCount();
    // Threads start last, so the failure returns above have none to stop.
    for (int i = 0; i < count; ++i)
        workers.emplace_back(workerLoop);
    writer = std::thread(writerLoop);
    // Registered once, however often this runs. It comes after the file's globals were
    // constructed, so at exit the handler runs before their destructors; destroying a thread that
    // was not joined would terminate the program.
    static const bool closedAtExit = std::atexit(closeAtExit) == 0;
    (void)closedAtExit;
    outputsOpen = true;
    return true;
}

// Copies both buffers, so the caller may reuse them on return. It blocks while all eight slots are
// in use, which holds the render thread to the speed of the encoders. Calls must come from one
// thread in pass order, as that order becomes the output order.
void exportFrame(uint64_t pass, const uint16_t* frame, const int16_t* samples, size_t count)
{
    int index;
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [] { return !freeSlots.empty(); });
        index = freeSlots.front();
        freeSlots.pop_front();
    }
    Slot& slot = slots[index];
    std::memcpy(slot.pixels.data(), frame, ScreenPixels * sizeof(uint16_t));
    // Samples beyond the slot's room are cut off rather than written past its end.
    if (count * 2 > slot.audio.size())
        count = slot.audio.size() / 2;
    std::memcpy(slot.audio.data(), samples, count * 2 * sizeof(int16_t));
    slot.samples = count;
    slot.pass = pass;
    // Passes count from 1: with every at 3, passes 1, 4 and 7 get a picture. every must not be 0
    // when framesDir is set.
    slot.picture = !settings.framesDir.empty() && (pass - 1) % settings.every == 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        toConvert.push_back(index);
        inOrder.push_back(index);
    }
    changed.notify_all();
}

bool exportFailed() { return broken; }

uint64_t exportFramesWritten() { return framesWritten; }

bool exportClose(std::string& error)
{
    outputsOpen = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so that a thread which has just tested its condition and is about
        // to sleep cannot miss the wake-up.
        closing = true;
    }
    changed.notify_all();
    // Once the workers are gone every queued slot is ready, so the writer can empty inOrder and
    // stop. Only after both joins may this thread touch the encoders and the container.
    for (std::thread& t : workers)
        t.join();
    workers.clear();
    if (writer.joinable())
        writer.join();

    bool ok = !broken;
    if (container)
        ok = finishContainer(error) && ok;
    if (rawStream) {
        if (std::fclose(rawStream) != 0 && ok)
            breakExport("cannot write " + settings.rawFile + ": " + std::strerror(errno));
        // Cleared so that releaseAll does not close the stream a second time.
        rawStream = nullptr;
    }
    releaseAll();
    // Tests the flag again instead of an earlier result, because finishing the container or
    // closing the raw file may have failed just now.
    if (broken) {
        std::lock_guard<std::mutex> lock(mutex);
        error = brokenMessage;
        return false;
    }
    return true;
}
