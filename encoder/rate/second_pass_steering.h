// The base quantiser of each GOP of the second pass: the plan's, corrected by what the GOPs before it have shown.
#pragma once

#include <array>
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
    std::array<float, 2> whole_code_spending = {};  // of the latest GOPs at the finer and the coarser whole code,
                                                    // over their plans; 0 before any
    int whole_code = -1;                            // of the GOP being coded: 0 the finer, 1 the coarser, -1 none
};

// Once for every GOP, before it is coded; the arguments are those of adjust_average_bitrate.
AverageAdjustment steered_base(Steering& steering, int gop, int64_t spent_bits, int frames_left, int mb_count);

// A GOP coded at one step between two whole codes splits each picture's rows between them. Where the finer code
// refines the first pass's vectors again and the fraction doesn't, the rows at the finer code go without the
// refinement that a picture coded at it gets: a still under light noise at 4,000 kbit/s codes at 3.3 to 3.4, and lay
// 0.14 dB under what coding some GOPs at code 3 and the rest at 4 gives. Such a GOP codes all its pictures at the one
// of the two codes that leaves the smaller drift, each expected to spend over the GOP's plan what the latest GOP at it
// spent over its own. The last GOP answers the drift in full, at the fraction between the two codes that does.
PictureQuants at_whole_code(Steering& steering, int gop, int64_t spent_bits, const PictureQuants& quants,
                            float first_pass_quantiser, bool last_gop);

// Once for every GOP that was accepted: it came out at these picture bits at that base quantiser.
void learn_from_gop(Steering& steering, const FirstPassSizes& sizes, int gop, float base, float bits,
                    float first_pass_quantiser);

}  // namespace movra
