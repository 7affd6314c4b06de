#include "standins/video/packet_reader.h"

#include <algorithm>
#include <numeric>

namespace video {

PacketReader::PacketReader(Demuxer& demuxer, const std::vector<PacketEntry>& index)
    : demuxer_(demuxer), index_(index), by_position_(index.size()), next_(index.size()) {
    std::iota(by_position_.begin(), by_position_.end(), 0);
    std::ranges::sort(by_position_, {}, [&](int number) { return index_[number].position; });
}

void PacketReader::seek(int number) {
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
    if (next_ >= std::ssize(index_) || !demuxer_.read(*packet_)) return nullptr;
    next_ = std::max(next_, identify(*packet_).value_or(0));  // the demuxer steps over damage
    packet_->pts = packet_->dts = next_++;
    packet_->flags &= ~AV_PKT_FLAG_DISCARD;
    return packet_.get();
}

std::optional<int> PacketReader::identify(const AVPacket& packet) const {
    const auto found =
        std::ranges::equal_range(by_position_, packet.pos, {}, [&](int n) { return index_[n].position; });
    if (packet.pos < 0 || found.size() != 1 || index_[found.front()].size != packet.size) return std::nullopt;
    return found.front();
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
