// FFmpeg's libraries, with owners for their objects.
#pragma once

#include <memory>
#include <new>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace video {

// A video that can't be opened, or a picture that can't be had. The text is meant for the user.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Release {
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
    void operator()(AVIOContext* io) const {
        av_free(io->buffer);
        avio_context_free(&io);
    }
};

template <class Object>
using Owned = std::unique_ptr<Object, Release>;

// Takes over the result of one of FFmpeg's allocators.
template <class Object>
Owned<Object> own(Object* object) {
    if (!object) throw std::bad_alloc();
    return Owned<Object>(object);
}

// A picture as its decoder gave it.
using Frame = std::shared_ptr<const AVFrame>;

}  // namespace video
