// Holds the second pass to its plan: the drift of the bits spent corrects each GOP's planned quantiser.
//
// Where the plan gives each GOP a target of its own, the correction answers the drift that stands before the GOP, for
// that GOP only: a lasting error of the plan's expectations is then the model error's to correct (model_error.h), and
// carried on to the GOPs after it as well, an answer would count that error twice. Where the plan sets one base
// quantiser for all GOPs, they are to move together: the drift is answered over several GOPs to come, and the latest
// answers go on moving them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "encoder/rate/bit_plan.h"

namespace movra {

// The latest correction factors.
template <int size>
struct CorrectionRing {
    CorrectionRing() { factors.fill(1); }

    std::array<float, size> factors;
    int position = 0;
};

struct AverageBitrateControl {
    CorrectionRing<10> correction_ring_short;  // fewer entries count towards the end of the pass
    CorrectionRing<40> correction_ring_40;
    CorrectionRing<200> correction_ring_200;
    float correction_mean_short = 1;
    float correction_mean_40 = 1;
};

struct AverageAdjustment {
    float base;                           // the GOP's base quantiser, not yet limited to 1..31
    std::optional<float> replan_percent;  // the change of the total, when unspent bits were given up
};

// Once for every GOP, before it is coded. `spent_bits` are the picture bits of the GOPs before it, and `frames_left`
// includes it.
AverageAdjustment adjust_average_bitrate(AverageBitrateControl& control, BitPlan& plan, int gop, int64_t spent_bits,
                                         int frames_left, int mb_count);

}  // namespace movra
