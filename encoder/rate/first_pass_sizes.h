// What the first of two passes measured, for the plan of the second.
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/base/mpeg2.h"

namespace movra {

// The probe's usual step where the plan codes coarser than the first pass: twice the first pass's. Where the plan codes
// coarser still, the probe codes there.
inline constexpr float probe_base_quantiser = 8;

struct PictureSize {
    int bytes;
    PictureType type;
};

struct GopSize {
    int gop_frame_count;
    int gop_pass1_bits;     // of its pictures, without the headers before them
    float gop_zone_factor;  // the mean over its frames
    int gop_ratio_index;
    int64_t luma_sum;        // over its frames
    int gop_probe_bits = 0;  // at the probe's step, from some of its pictures coded again, or 0 when it was not
    float gop_probe_base = probe_base_quantiser;  // of the probe's quantisers
};

struct FirstPassSizes {
    std::vector<PictureSize> picture_size_log;  // in coding order
    std::vector<GopSize> gops;
};

}  // namespace movra
