// The base quantiser of each GOP of the second pass: the plan's, corrected by what the GOPs before it have shown.
#pragma once

#include <cstdint>

#include "encoder/rate/average_bitrate.h"
#include "encoder/rate/first_pass_sizes.h"
#include "encoder/rate/model_error.h"

namespace movra {

// Lasts for the pass.
struct Steering {
    BitPlan plan;
    AverageBitrateControl drift = {};
    ModelError model_error = {};
};

// Once for every GOP, before it is coded; the arguments are those of adjust_average_bitrate.
AverageAdjustment steered_base(Steering& steering, int gop, int64_t spent_bits, int frames_left, int mb_count);

// Once for every GOP that was accepted: it came out at these picture bits at that base quantiser.
void learn_from_gop(Steering& steering, const FirstPassSizes& sizes, int gop, float base, float bits,
                    float first_pass_quantiser);

}  // namespace movra
