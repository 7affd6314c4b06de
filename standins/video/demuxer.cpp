/*
 * Opens the joined files as one container, picks its best video stream and hands out that stream's
 * packets. The constructor and every later return to the start go through rewind, which builds a
 * new reader and format context, so references to the earlier stream become invalid. Seeking goes
 * by byte position or by timestamp, depending on the container.
 */
#include "standins/video/demuxer.h"

#include <vector>

#include "standins/video/rates.h"

namespace video {
namespace {

// An AVI whose last entry has timestamp 99 covers 100 frames, even when only 97 entries exist; for
// MP4 the entries themselves must reach the stated number.
bool lists_every_packet(std::string_view container, AVStream& stream) {
    const int entries = avformat_index_get_entries_count(&stream);
    if (entries == 0 || stream.nb_frames <= 0) return false;
    // AVI counts the dropped frames too, which have no entry.
    if (container == "avi") return avformat_index_get_entry(&stream, entries - 1)->timestamp + 1 >= stream.nb_frames;
    return container.starts_with("mov,") && entries >= stream.nb_frames;
}

Owned<AVFormatContext> open_container(AVIOContext& io, const std::string& name) {
    // avformat_open_input frees the context itself when it fails, so no owner may hold it until
    // the call has succeeded, or it would be freed twice.
    AVFormatContext* format = own(avformat_alloc_context()).release();
    format->pb = &io;
    av_opt_set(format, "protocol_whitelist", "file", 0);  // for what a playlist names
    if (avformat_open_input(&format, name.c_str(), nullptr, nullptr) < 0) throw Error("it is damaged or no video file");
    return own(format);
}

}  // namespace

Demuxer::Demuxer(const Files& files) : files_(files), name_(files.front()) {
    av_log_set_level(AV_LOG_QUIET);
    rewind();
}

void Demuxer::rewind() {
    Owned<AVIOContext> io = files_.open();
    Owned<AVFormatContext> format = open_container(*io, name_);

    // Asked before any packet is read, since reading adds to the tables.
    std::vector<bool> listed;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        listed.push_back(lists_every_packet(format->iformat->name, *format->streams[i]));
    }
    avformat_find_stream_info(format.get(), nullptr);
    const int number = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (number < 0) throw Error("it holds no video");
    for (int i = 0; i < int(format->nb_streams); ++i) {
        if (i != number) format->streams[i]->discard = AVDISCARD_ALL;
    }

    // The old format context points to the old reader, so it is closed first.
    format_ = std::move(format);
    io_ = std::move(io);
    stream_number_ = number;
    // Probing may add streams that were unknown when the list was made; these count as having no
    // table.
    has_packet_table_ = number < std::ssize(listed) && listed[number];
}

AVRational Demuxer::nominal_rate() const {
    // Matroska keeps whole nanoseconds, which turns 60000/1001 into 19001/317. A stated 2997/125 is further off.
    constexpr double rounding = 1e-5;
    return snapped_to_ntsc(av_guess_frame_rate(format_.get(), &stream(), nullptr), rounding);
}

Owned<AVCodecContext> Demuxer::codec_context() const {
    Owned<AVCodecContext> context = own(avcodec_alloc_context3(avcodec_find_decoder(stream().codecpar->codec_id)));
    if (avcodec_parameters_to_context(context.get(), stream().codecpar) < 0) throw std::bad_alloc();
    return context;
}

bool Demuxer::read(AVPacket& packet) {
    int result;
    do {
        av_packet_unref(&packet);
        result = av_read_frame(format_.get(), &packet);
    } while (result == AVERROR(EAGAIN) || (result >= 0 && packet.stream_index != stream_number_));
    // A negative result stands for the end as well as for a failed read, and only the reader's own
    // error tells them apart.
    if (io_->error == AVERROR(EIO)) throw Error("the file can't be read");
    return result >= 0;
}

bool Demuxer::seek(int64_t position, int64_t timestamp) {
    // The timestamps of a byte stream may be missing, or start anew anywhere.
    if (is_byte_stream(container())) {
        return position >= 0 && av_seek_frame(format_.get(), stream_number_, position, AVSEEK_FLAG_BYTE) >= 0;
    }
    return timestamp != AV_NOPTS_VALUE &&
           av_seek_frame(format_.get(), stream_number_, timestamp, AVSEEK_FLAG_BACKWARD) >= 0;
}

bool is_byte_stream(std::string_view container) {
    for (std::string_view name : {"mpeg", "mpegts", "mpegvideo", "m4v", "h264", "hevc"}) {
        if (container == name) return true;
    }
    return false;
}

}  // namespace video
