// The plan of the second pass: the first pass's GOP sizes, scaled to the average bitrate.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "encoder/base/settings.h"
#include "encoder/rate/first_pass_sizes.h"
#include "encoder/rate/picture_quants.h"

namespace movra {

struct BitPlan {
    int average_bitrate = 0;                // as reached, which may not be the one asked for
    std::vector<int64_t> planned_bits_cum;  // by GOP, up to and including it
    int64_t planned_bits_total = 0;         // stays as planned when the second pass lowers the entries
    std::vector<float> gop_planned_quant;
    std::vector<bool> gop_own_curve;         // planned by its own curve, where the model doesn't hold for it
    std::vector<bool> gop_base_at_one_step;  // planned by a curve probed at one step: its base is that step
    std::vector<bool> gop_curve_below_two;   // with a curve through its probe between codes 1 and 2 (gop_curve.h)
    std::vector<float> gop_steepness;        // how much faster its bits fall with the step than the model's; mostly 1
    std::vector<std::array<float, 3>> gop_type_shares;  // of its bits in the first pass, by picture type; may be empty
    bool one_base_quantiser = false;  // all GOPs planned at one base quantiser, where the model doesn't hold for some
};

// Reports 25, 50 and 75 percent on its way.
BitPlan plan_bits(const EncSettings& settings, const FirstPassSizes& sizes,
                  const std::function<void(int percent)>& progress);

// In bit/s.
struct RateLimits {
    int vbr_lower_limit;  // GOPs at or below it are never scaled down
    int vbr_upper_limit;  // no GOP is planned above it
};

// The bias, 0..100, draws both towards the average.
RateLimits vbr_rate_limits(int average, int maximum, int bias);

// The base quantiser at which a GOP comes out at `ratio` times its first-pass size.
float quant_from_bits(float ratio);

// The power of the step with which the model has a GOP's bits fall, where they are `ratio` times its first-pass size.
float model_exponent(float ratio);

// The base quantiser at which the plan expects the GOP to come out at these bits.
float expected_quantiser(const BitPlan& plan, const GopSize& gop, int index, float bits, float first_pass_quantiser);

// The base at which a GOP in its ratios costs what it costs with every picture at `step`, its bits falling as this
// power of the step. `shares` are those of its bits by picture type (I, P, B) with every picture at one step.
float base_in_ratios(float step, float exponent, const std::array<float, 3>& shares, int quant_ratio_mode,
                     int gop_ratio_index);

// The GOP's picture quantisers at this base: in the ratios that suit the run's bitrate and the GOP's complexity, or,
// where the GOP's texture falls into the dead zone, all at the one step at which it costs what it would in the ratios.
// Where its base is one step, as its probe coded it, the ratios take the base at which they cost what that step does.
// Finer than code 2, a GOP with a curve through its probe there puts all pictures at one step again where its anchors
// lie nearer code 1 or every type below code 2, which the second pass codes with its matrices scaled (fine_steps.h);
// the others take whole codes.
PictureQuants gop_picture_quants(const BitPlan& plan, int gop, float base, int quant_ratio_mode, int gop_ratio_index);

}  // namespace movra
