#include "standins/video/packet_reader.h"

#include <algorithm>
#include <numeric>

namespace video {
namespace {

// Raw pictures are large, and the demuxer would fault in fresh memory for each. Where the container's table tells
// their places, they are read into a pool instead. Palettes, though, only the demuxer knows.
bool is_plain_raw_video(const Demuxer& demuxer, const std::vector<PacketEntry>& index) {
    const AVCodecParameters& codec = *demuxer.stream().codecpar;
    return codec.codec_id == AV_CODEC_ID_RAWVIDEO && codec.bits_per_coded_sample > 8 && demuxer.has_packet_table() &&
           std::ranges::all_of(index, [&](const PacketEntry& packet) { return packet.size == index[0].size; });
}

}  // namespace

PacketReader::PacketReader(Demuxer& demuxer, const std::vector<PacketEntry>& index)
    : demuxer_(demuxer), index_(index), by_position_(index.size()), next_(index.size()) {
    std::iota(by_position_.begin(), by_position_.end(), 0);
    std::ranges::sort(by_position_, {}, [&](int number) { return index_[number].position; });
    if (!index.empty() && is_plain_raw_video(demuxer, index)) {
        raw_pool_ = own(av_buffer_pool_init(index[0].size + AV_INPUT_BUFFER_PADDING_SIZE, av_buffer_allocz));
    }
}

void PacketReader::seek(int number) {
    if (raw_pool_) {
        next_ = number;
        return;
    }
    // Landing takes two packets: one that may be a fragment, and one to recognise.
    int64_t distance = 2;
    next_ = index_.size();
    while (distance <= number && !land_before(number, distance)) distance *= 4;
    if (distance > number) {
        demuxer_.rewind();
        next_ = 0;
    }
    while (next_ < number && read()) continue;
}

const AVPacket* PacketReader::read() {
    if (next_ >= std::ssize(index_) || !(raw_pool_ ? load_raw() : demux())) return nullptr;
    packet_->pts = packet_->dts = next_++;
    return packet_.get();
}

bool PacketReader::demux() {
    if (!demuxer_.read(*packet_)) return false;
    next_ = std::max(next_, identify(*packet_).value_or(0));  // the demuxer steps over damage
    packet_->flags &= ~AV_PKT_FLAG_DISCARD;                   // what is shown is up to the index
    return true;
}

bool PacketReader::load_raw() {
    av_packet_unref(packet_.get());
    packet_->buf = own(av_buffer_pool_get(raw_pool_.get())).release();
    packet_->data = packet_->buf->data;
    packet_->size = index_[next_].size;
    return demuxer_.read_at(index_[next_].position, packet_->data, packet_->size);
}

std::optional<int> PacketReader::identify(const AVPacket& packet) const {
    const auto position = [&](int number) { return index_[number].position; };
    const auto found = std::ranges::lower_bound(by_position_, packet.pos, {}, position);
    const bool is_unique = std::ranges::upper_bound(by_position_, packet.pos, {}, position) - found == 1;
    if (packet.pos < 0 || !is_unique || index_[*found].size != packet.size) return std::nullopt;
    return *found;
}

bool PacketReader::land_before(int number, int distance) {
    const PacketEntry& aim = index_[number - distance];
    if (!demuxer_.seek(aim.position, aim.timestamp) || !demuxer_.read(*packet_)) return false;
    while (demuxer_.read(*packet_)) {
        if (const std::optional<int> found = identify(*packet_)) {
            next_ = *found + 1;
            return next_ <= number;
        }
    }
    return false;
}

}  // namespace video
