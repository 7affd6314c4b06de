// Reads the packets of a video by their numbers. A container's own seeking is only trusted to land somewhere near;
// where that is, the index tells.
#pragma once

#include <optional>
#include <vector>

#include "standins/video/packet_index.h"

namespace video {

class PacketReader {
public:
    // The demuxer and the index outlive the reader. Reading starts with a seek.
    PacketReader(Demuxer& demuxer, const std::vector<PacketEntry>& index);

    // The number of the packet that is read next.
    int next() const { return next_; }

    void seek(int number);

    // The packet, with its number for its time; null at the end. It is valid until the next call.
    const AVPacket* read();

private:
    bool demux();
    bool load_raw();
    std::optional<int> identify(const AVPacket& packet) const;
    bool land_before(int number, int distance);

    Demuxer& demuxer_;
    const std::vector<PacketEntry>& index_;
    std::vector<int> by_position_;  // the packet numbers, sorted
    Owned<AVPacket> packet_ = own(av_packet_alloc());
    Owned<AVBufferPool> raw_pool_;  // only for raw video
    int next_;
};

}  // namespace video
