#include "standins/video/packet_index.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace video {
namespace {

constexpr int avi_chunk_header_size = 8;
constexpr int max_uncoded_mpeg4_size = 8;  // a start code, a time and the flag "not coded"
constexpr uint8_t vp8_show_frame = 0x10;
constexpr double max_frames_of_a_picture = 1 << 16;

PacketEntry make_entry(AVCodecID codec, int64_t position, int64_t timestamp, int size, bool key, bool hidden) {
    const bool may_be_blank = size <= (codec == AV_CODEC_ID_MPEG4 ? max_uncoded_mpeg4_size : 0);
    return {position, timestamp, size, hidden ? 0 : 1, key && !may_be_blank, may_be_blank};
}

// H.264 may give each field a packet of its own, which only a look into the packets reveals.
bool may_have_field_packets(const AVCodecParameters& codec) {
    return codec.codec_id == AV_CODEC_ID_H264 && codec.field_order != AV_FIELD_PROGRESSIVE;
}

// Tells, packet by packet, those that start no frame.
class FramelessPackets {
public:
    explicit FramelessPackets(const Demuxer& demuxer) : codec_(demuxer.codec_context()) {
        if (codec_->codec_id != AV_CODEC_ID_H264) return;
        parser_ = own(av_parser_init(codec_->codec_id));
        parser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    }

    bool test(const AVPacket& packet) {
        if (packet.size == 0) return false;
        if (codec_->codec_id == AV_CODEC_ID_VP8) return !(packet.data[0] & vp8_show_frame);
        return parser_ && is_second_field(packet);
    }

private:
    bool is_second_field(const AVPacket& packet) {
        uint8_t* data;
        int size;
        av_parser_parse2(parser_.get(), codec_.get(), &data, &size, packet.data, packet.size, 0, 0, 0);
        const AVPictureStructure structure = parser_->picture_structure;
        const bool is_field =
            structure == AV_PICTURE_STRUCTURE_TOP_FIELD || structure == AV_PICTURE_STRUCTURE_BOTTOM_FIELD;
        // A video may be cut between two fields; the next key picture puts the pairs right.
        const bool is_key = parser_->key_frame == 1, starts_anew = is_key && !was_key_;
        const bool is_second = is_field && first_field_ && first_field_ != structure && !starts_anew;
        first_field_ = is_field && !is_second ? std::optional(structure) : std::nullopt;
        was_key_ = is_key;
        return is_second;
    }

    Owned<AVCodecContext> codec_;
    Owned<AVCodecParserContext> parser_;
    std::optional<AVPictureStructure> first_field_;
    bool was_key_ = false;
};

// Headers may give the rate of the fields, or the rate that film has after 3:2 pulldown, for that of the frames.
AVRational rate_of_frames(AVRational nominal, double mean_frame_seconds) {
    constexpr double tolerance = 0.03;
    for (AVRational factor : {AVRational{4, 5}, AVRational{1, 2}, AVRational{2, 5}}) {
        const AVRational rate = av_mul_q(nominal, factor);
        if (std::abs(av_q2d(rate) * mean_frame_seconds - 1) < tolerance) return rate;
    }
    return nominal;
}

PacketIndex read_through(Demuxer& demuxer) {
    const AVStream& stream = demuxer.stream();
    PacketIndex index;
    FramelessPackets frameless(demuxer);
    double ticks = 0, frames = 0;
    for (const Owned<AVPacket> packet = own(av_packet_alloc()); demuxer.read(*packet);) {
        const bool starts_frame = !frameless.test(*packet);
        index.packets.push_back(make_entry(stream.codecpar->codec_id, packet->pos,
                                           packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts, packet->size,
                                           starts_frame && (packet->flags & AV_PKT_FLAG_KEY),
                                           !starts_frame || (packet->flags & AV_PKT_FLAG_DISCARD)));
        ticks += packet->duration;
        frames += starts_frame;
    }
    index.rate = rate_of_frames(demuxer.nominal_rate(), ticks * av_q2d(stream.time_base) / std::max(frames, 1.0));
    return index;
}

PacketIndex read_table(const Demuxer& demuxer) {
    AVStream& stream = demuxer.stream();
    const int header_size = demuxer.container() == "avi" ? avi_chunk_header_size : 0;
    PacketIndex index{.packets = {}, .rate = demuxer.nominal_rate()};
    for (int i = 0; const AVIndexEntry* entry = avformat_index_get_entry(&stream, i); ++i) {
        index.packets.push_back(make_entry(stream.codecpar->codec_id, entry->pos + header_size, entry->timestamp,
                                           entry->size, entry->flags & AVINDEX_KEYFRAME,
                                           entry->flags & AVINDEX_DISCARD_FRAME));
    }
    return index;
}

// A capture notes a dropped frame as an empty chunk. The picture before it stays, or the sound would run late.
// A few empty chunks behind the first picture are no frames, but the delay of the encoders that made the file.
void hold_over_dropped_frames(PacketIndex& index, AVRational time_base) {
    constexpr int max_encoder_delay = 4;
    const double frames_per_tick = av_q2d(time_base) * av_q2d(index.rate);
    for (size_t i = 0; i + 1 < index.packets.size(); ++i) {
        PacketEntry& packet = index.packets[i];
        const double ticks = double(index.packets[i + 1].timestamp) - double(packet.timestamp);
        const int frames = std::clamp(std::round(ticks * frames_per_tick), 1.0, max_frames_of_a_picture);
        if (i > 0 || frames > 1 + max_encoder_delay) packet.frames *= frames;
    }
}

}  // namespace

PacketIndex index_packets(Demuxer& demuxer) {
    const bool table_suffices = demuxer.has_packet_table() && !may_have_field_packets(*demuxer.stream().codecpar);
    PacketIndex index = table_suffices ? read_table(demuxer) : read_through(demuxer);
    if (index.rate.num <= 0 || index.rate.den <= 0) throw Error("it has no frame rate");
    if (demuxer.container() == "avi") hold_over_dropped_frames(index, demuxer.stream().time_base);
    return index;
}

}  // namespace video
