#include "encoder/rate/second_pass_steering.h"

#include <algorithm>

namespace movra {
namespace {

// Where the plan gives each GOP a target of its own, the GOP's quantiser has to meet it, and the plan's lasting error
// is corrected in full. Where it sets one base quantiser for all, the drift correction moves them together, and only an
// error beyond this is taken for one of the expectations themselves.
constexpr float tolerated_octaves_at_one_base = 0.25f;

}  // namespace

AverageAdjustment steered_base(Steering& steering, int gop, int64_t spent_bits, int frames_left, int mb_count) {
    float& planned = steering.plan.gop_planned_quant[gop];
    const float tolerance = steering.plan.one_base_quantiser ? tolerated_octaves_at_one_base : 0;
    planned = corrected_quantiser(steering.model_error, planned, tolerance);
    return adjust_average_bitrate(steering.drift, steering.plan, gop, spent_bits, frames_left, mb_count);
}

void learn_from_gop(Steering& steering, const FirstPassSizes& sizes, int gop, float base, float bits,
                    float first_pass_quantiser) {
    const float average_bits = static_cast<float>(steering.plan.planned_bits_total) / sizes.gops.size();
    const GopSize& size = sizes.gops[gop];
    const float expected = expected_quantiser(steering.plan, size, gop, bits, first_pass_quantiser);
    measure_model_error(steering.model_error, base, expected,
                        std::max(bits, static_cast<float>(size.gop_pass1_bits)) / average_bits);
}

}  // namespace movra
