// What a GOP costs at other quantisers than the first pass's.
//
// The plan's quantiser model is a mean over ordinary footage. Grain departs from it: its bits fall several times
// faster as the steps grow, and planned by the model a grain GOP is given a budget that it cannot spend. So the first
// pass codes every GOP's anchors and one of its B pictures twice, at its own quantiser and at the probe's, and between
// and beyond the two a GOP's bits are taken to fall as a power of the quantiser's step.
#pragma once

#include "encoder/rate/first_pass_sizes.h"

namespace movra {

// The base quantiser of the probe, in the ratios of the second pass.
inline constexpr float probe_base_quantiser = 8;

struct GopCurve {
    float bits;      // at the first pass's quantiser
    float base;      // that quantiser
    float exponent;  // of the step; 1 is the model's at this end
};

// None without a probe.
bool has_curve(const GopSize& gop);

GopCurve gop_curve(const GopSize& gop, float first_pass_quantiser);

float bits_at(const GopCurve& curve, float base);

// The base quantiser, 1..31, at which the GOP comes out at these bits.
float quantiser_for(const GopCurve& curve, float bits);

}  // namespace movra
