#include "standins/video/reader.h"

#include <algorithm>
#include <climits>
#include <set>
#include <string>

#include "platform/system.h"

namespace video {
namespace {

constexpr int max_decoder_threads = 8;  // each holds pictures of its own

// More pictures than any codec lets overtake one.
constexpr size_t reorder_bound = 20;

}  // namespace

Reader::Reader(const Files& files)
    : demuxer_(files), index_(index_packets(demuxer_)), packets_(demuxer_, index_.packets) {
    const auto key = std::ranges::find_if(index_.packets, &PacketEntry::key);
    const int first_key = key == index_.packets.end() ? 0 : key - index_.packets.begin();
    open_decoder();
    inspect_opening(first_key);
    list_gops(first_key);
    properties_.rate = index_.rate;
    properties_.frame_count = first_sound_frame_ = gops_.back().first_frame;
    if (properties_.width == 0 || properties_.height == 0 || properties_.frame_count == 0) {
        throw Error("it holds no picture that can be decoded");
    }
}

Frame Reader::frame(int n) {
    const int gop = gop_with(&Gop::first_frame, n);
    // The first frames of an open GOP are predicted from the GOP before it.
    const int start = properties_.intra_only ? gop : std::max(gop - 1, 0);
    if (n < std::max(first_sound_frame_, gap_.begin) || gops_[start].first_packet > packets_.next()) jump(start, gop);
    while (n >= current_.end) advance();
    const Frame& picture = n < current_.begin ? gap_.picture : current_.picture;
    if (!picture) throw Error("frame " + std::to_string(n) + " is damaged or missing");
    return picture;
}

void Reader::open_decoder() {
    decoder_ = demuxer_.codec_context();
    decoder_->thread_count = std::min(platform::processor_count(), max_decoder_threads);
    if (avcodec_open2(decoder_.get(), nullptr, nullptr) < 0) throw Error("there is no decoder for it");
    const AVCodecDescriptor* codec = avcodec_descriptor_get(decoder_->codec_id);
    properties_.intra_only = codec && (codec->props & AV_CODEC_PROP_INTRA_ONLY);
}

// Takes the size from the first picture. A video that was cut from a longer one opens with packets whose references
// are gone; they count for no frames.
void Reader::inspect_opening(int first_key) {
    restart(first_key);
    const Frame first = decode();
    if (!first) return;
    properties_.width = first->width & ~1;
    properties_.height = first->height & ~1;
    properties_.format = AVPixelFormat(first->format);

    std::set<int64_t> decoded{first->pts};
    for (size_t i = 0; i < reorder_bound && !properties_.intra_only; ++i) {
        if (const Frame picture = decode()) decoded.insert(picture->pts);
    }
    // Those lie before and right behind the earliest packet that gave a picture.
    const int64_t earliest = *decoded.begin();
    const int64_t end = decoded.size() > 1 ? *std::next(decoded.begin()) : earliest;
    for (int64_t i = 0; i < std::min<int64_t>(end, index_.packets.size()); ++i) {
        if (i != earliest && !index_.packets[i].may_be_blank) index_.packets[i].frames = 0;
    }
}

void Reader::list_gops(int first_key) {
    const int count = index_.packets.size();
    int frames = 0;
    for (int i = first_key; i < count; ++i) {
        const PacketEntry& packet = index_.packets[i];
        if (packet.key || i == first_key) gops_.push_back({i, frames});
        if (packet.frames >= INT_MAX - frames) throw Error("it has too many frames");
        frames += packet.frames;
    }
    gops_.push_back({count, frames});
}

int Reader::gop_with(int Gop::*first, int number) const {
    return std::ranges::upper_bound(gops_, number, {}, first) - gops_.begin() - 1;
}

void Reader::restart(int packet) {
    avcodec_flush_buffers(decoder_.get());
    packets_.seek(packet);
    unseen_packet_ = packet;
}

// The next picture in display order; null at the end. A packet that the decoder refuses shows as a missing picture.
Frame Reader::decode() {
    Owned<AVFrame> picture = own(av_frame_alloc());
    // Once the packets have run out, each thread of the decoder may still have a refusal to report.
    for (int tries_at_end = 0; tries_at_end <= max_decoder_threads;) {
        const int result = avcodec_receive_frame(decoder_.get(), picture.get());
        if (result >= 0) return picture;
        if (result == AVERROR_EOF) break;
        const AVPacket* packet = packets_.read();
        if (!packet) ++tries_at_end;
        if (!packet || packet->size > 0) avcodec_send_packet(decoder_.get(), packet);
    }
    return nullptr;
}

// Decoding must settle before the wanted GOP. With gradual refresh, or after damage, that takes a longer run-up.
void Reader::jump(int from_gop, int to_gop) {
    first_sound_frame_ = properties_.frame_count;  // should it fail
    for (;; from_gop = std::max(2 * from_gop - to_gop, 0)) {
        restart(gops_[from_gop].first_packet);
        gop_ = from_gop;
        current_ = {nullptr, gops_[gop_].first_frame, gops_[gop_].first_frame};
        advance();
        if (from_gop == 0 || from_gop == to_gop || (current_.picture && gop_ < to_gop)) break;
    }
    first_sound_frame_ = gops_[to_gop].first_frame;
}

// Decodes one picture and gives it its frame numbers.
void Reader::advance() {
    Frame picture = decode();
    const int end = gops_.back().first_packet;
    const int packet = picture ? std::clamp<int64_t>(picture->pts, gops_.front().first_packet, end - 1) : end;
    int blank_frames = 0;
    for (int i = unseen_packet_; i < packet; ++i) {
        if (index_.packets[i].may_be_blank) blank_frames += index_.packets[i].frames;
    }
    unseen_packet_ = std::max(unseen_packet_, packet + 1);
    gap_ = {blank_frames > 0 ? current_.picture : nullptr, current_.end};
    if (!picture) {
        current_ = {nullptr, properties_.frame_count, INT_MAX};
        return;
    }

    const int gop = gop_with(&Gop::first_packet, packet);
    const int64_t begin = gop > gop_ ? gops_[gop].first_frame : int64_t(current_.end) + blank_frames;
    gop_ = std::max(gop_, gop);
    const auto within_gop = [&](int64_t n) { return int(std::min<int64_t>(n, gops_[gop_ + 1].first_frame)); };
    current_ = {std::move(picture), within_gop(begin), within_gop(begin + index_.packets[packet].frames)};
}

}  // namespace video
