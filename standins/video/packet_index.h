// What is known of every packet of a video without decoding it.
#pragma once

#include <cstdint>
#include <vector>

#include "standins/video/demuxer.h"

namespace video {

struct PacketEntry {
    int64_t position = -1;  // in the file; -1 for most packets that start in the middle of a transport packet
    int64_t timestamp = AV_NOPTS_VALUE;
    int size = 0;
    int frames = 1;  // that its picture fills: 0 when it is not shown, more when dropped frames follow
    bool key = false;
    bool may_be_blank = false;  // too small for a picture: when the decoder gives none, the last one stays
};

struct PacketIndex {
    std::vector<PacketEntry> packets;  // in decoding order
    AVRational rate{};
};

// From the container's table, or else by reading the file through. The demuxer is left anywhere.
PacketIndex index_packets(Demuxer& demuxer);

}  // namespace video
