// What a pass counts of the GOPs that it has accepted.
#pragma once

#include <array>
#include <cstdint>

#include "encoder/passes/gop.h"

namespace movra {

struct PassStatistics {
    int pictures_of(PictureType type) const { return picture_type_counts[static_cast<int>(type)]; }

    // In kbit/s.
    int64_t average_bitrate(double frame_rate) const;

    int gop_counter = 0;
    int frames_coded = 0;
    std::array<int, 4> picture_type_counts{};
    double quant_sum = 0;
    int64_t stream_picture_bits = 0;
    int64_t stream_bits = 0;  // with the headers

    // Of the GOPs, in bit/s.
    int64_t gop_bitrate = 0;
    int64_t minimum_bitrate = 16'777'215;
    int64_t maximum_bitrate = 0;
};

void count_gop(PassStatistics& statistics, const Gop& gop, double frame_rate);

}  // namespace movra
