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

// The probe's middle B picture coded at its own quantiser and again at its anchors', against the anchors at the
// probe's: what its step buys (b_ratio.h).
struct BSample {
    float ratio = 0;  // of its quantiser over the anchors'; 0 where it was not sampled
    int bits = 0;     // at its quantiser
    int bits_at_anchor_step = 0;
    float error = 0;  // squared, a luma sample's, at its quantiser
    float error_at_anchor_step = 0;
    int anchor_count = 0;
    int anchor_bits = 0;             // of them all, at the probe's quantisers
    int first_pass_anchor_bits = 0;  // as the first pass coded them
    int b_count = 0;
};

struct GopSize {
    int gop_frame_count;
    int gop_pass1_bits;     // of its pictures, without the headers before them
    float gop_zone_factor;  // the mean over its frames
    int gop_ratio_index;
    int64_t luma_sum;        // over its frames
    int gop_probe_bits = 0;  // at the probe's step, from some of its pictures coded again, or 0 when it was not
    float gop_probe_base = probe_base_quantiser;  // of the probe's quantisers
    BSample gop_b_sample = {};
};

struct FirstPassSizes {
    std::vector<PictureSize> picture_size_log;  // in coding order
    std::vector<GopSize> gops;
};

}  // namespace movra
