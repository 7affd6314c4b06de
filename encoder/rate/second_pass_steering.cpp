#include "encoder/rate/second_pass_steering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "encoder/base/quantiser_scale.h"
#include "encoder/rate/gop_curve.h"

namespace movra {
namespace {

// Where the plan gives each GOP a target of its own, the GOP's quantiser has to meet it, and the plan's lasting error
// is corrected in full. Where it sets one base quantiser for all, the drift correction moves them together, and only an
// error beyond this is taken for one of the expectations themselves.
constexpr float tolerated_octaves_at_one_base = 0.25f;

// At one base quantiser the drift correction holds a shortfall where it stands rather than making it up: noise falls
// into the dead zone faster beyond the probe than the GOPs' curves expect, so their first GOPs come out short, and
// the correction steers the next ones to their planned bits. What the GOPs before have left unspent beyond this share
// of the plan goes to the GOPs still to come, each taking at most the largest share more than its own.
constexpr double tolerated_shortfall = 0.005;
constexpr double largest_share = 1.25;

// Of the bits still planned, those that the GOPs still to come are to spend.
double share_to_spend(const BitPlan& plan, int gop, int64_t spent_bits) {
    const std::vector<int64_t>& planned = plan.planned_bits_cum;
    const double still_planned = planned.back() - planned[gop - 1];
    const double shortfall = planned[gop - 1] - spent_bits - tolerated_shortfall * planned.back();
    return shortfall > 0 ? std::min(1 + shortfall / still_planned, largest_share) : 1;
}

// How many times faster than the model's the bits fall of a GOP that the model plans, as its curve tells, at its
// planned size; 1 where its own curve plans it, or where it has none. The GOP's coded size may lie past the model's
// step at 1.5 times the first-pass size, where the model's bits fall several times as fast as at the plan.
float steepness_over_model(const BitPlan& plan, const GopSize& size, int gop, float first_pass_quantiser) {
    if ((!plan.gop_own_curve.empty() && plan.gop_own_curve[gop]) || !has_curve(size)) return 1;
    const int64_t planned = plan.planned_bits_cum[gop] - (gop > 0 ? plan.planned_bits_cum[gop - 1] : 0);
    return gop_curve(size, first_pass_quantiser).exponent /
           model_exponent(static_cast<float>(planned) / size.gop_pass1_bits);
}

// The base in the ratios at which a GOP's own curve spends these bits, where its chord lies on their side of the first
// pass (model_error_from_curves); none elsewhere.
std::optional<float> base_on_curve(const BitPlan& plan, const GopSize& size, int gop, float bits,
                                   float first_pass_quantiser, int quant_ratio_mode) {
    if (!has_curve(size)) return std::nullopt;
    if (!probes_at_one_step(size.gop_probe_base, first_pass_quantiser)) {
        const float base = quantiser_for(gop_curve(size, first_pass_quantiser), bits);
        return base >= first_pass_quantiser ? std::optional(base) : std::nullopt;
    }
    if (plan.gop_type_shares.empty()) return std::nullopt;
    const GopCurve curve =
        curve_through_split_probe(size, first_pass_quantiser).value_or(gop_curve(size, first_pass_quantiser));
    const float step = quantiser_for(curve, bits);
    if (step > first_pass_quantiser) return std::nullopt;
    return base_in_ratios(step, curve.exponent, plan.gop_type_shares[gop], quant_ratio_mode, size.gop_ratio_index);
}

}  // namespace

ModelError model_error_from_curves(const BitPlan& plan, const FirstPassSizes& sizes, float first_pass_quantiser,
                                   int quant_ratio_mode) {
    if (plan.one_base_quantiser) return {};
    double octaves = 0, weight = 0;
    for (size_t gop = 0; gop < sizes.gops.size(); ++gop) {
        const GopSize& size = sizes.gops[gop];
        const int64_t planned = plan.planned_bits_cum[gop] - (gop > 0 ? plan.planned_bits_cum[gop - 1] : 0);
        const std::optional<float> own = base_on_curve(plan, size, static_cast<int>(gop), static_cast<float>(planned),
                                                       first_pass_quantiser, quant_ratio_mode);
        if (!own) continue;
        octaves += planned * std::log2(quantiser_scale(*own) / quantiser_scale(plan.gop_planned_quant[gop]));
        weight += planned;
    }
    return {weight > 0 ? static_cast<float>(octaves / weight) : 0};
}

AverageAdjustment steered_base(Steering& steering, int gop, int64_t spent_bits, int frames_left, int mb_count) {
    float& planned = steering.plan.gop_planned_quant[gop];
    const float tolerance = steering.plan.one_base_quantiser ? tolerated_octaves_at_one_base : 0;
    planned = corrected_quantiser(steering.model_error, planned, tolerance);
    AverageAdjustment adjustment =
        adjust_average_bitrate(steering.drift, steering.plan, gop, spent_bits, frames_left, mb_count);
    if (!steering.plan.one_base_quantiser || gop == 0) return adjustment;

    const std::vector<float>& steepness = steering.plan.gop_steepness;
    const float exponent = gop < std::ssize(steepness) ? steepness[gop] : 1;
    adjustment.base *= static_cast<float>(std::pow(share_to_spend(steering.plan, gop, spent_bits), -1 / exponent));
    return adjustment;
}

float share_answering_drift(const BitPlan& plan, int gop, int64_t spent_bits) {
    const std::vector<int64_t>& planned = plan.planned_bits_cum;
    const double planned_before = gop > 0 ? planned[gop - 1] : 0;
    const double still_planned = planned.back() - planned_before;
    const double share = 1 - (spent_bits - planned_before) / still_planned;
    return static_cast<float>(std::clamp(share, 1 / largest_share, largest_share));
}

float coded_base(const BitPlan& plan, int gop, float base, const PictureQuants& steered, const PictureQuants& coded) {
    const float steered_base = std::clamp(base, min_quantiser, max_quantiser);
    const auto factor = [&](PictureType type) { return quantiser_scale(coded[type]) / quantiser_scale(steered[type]); };
    const float i_factor = factor(PictureType::i);
    const bool one_factor =
        std::abs(factor(PictureType::p) - i_factor) < 1e-4f && std::abs(factor(PictureType::b) - i_factor) < 1e-4f;
    if (one_factor || plan.gop_type_shares.empty()) return scaled_quantiser(steered_base, i_factor);
    const float exponent = plan.gop_steepness[gop];
    const std::array<float, 3>& shares = plan.gop_type_shares[gop];
    const float cost =
        relative_cost(coded, steered_base, exponent, shares) / relative_cost(steered, steered_base, exponent, shares);
    return scaled_quantiser(steered_base, std::pow(cost, -1 / exponent));
}

void learn_from_gop(Steering& steering, const FirstPassSizes& sizes, int gop, float base, float bits,
                    float first_pass_quantiser) {
    const float average_bits = static_cast<float>(steering.plan.planned_bits_total) / sizes.gops.size();
    const GopSize& size = sizes.gops[gop];
    const float expected = expected_quantiser(steering.plan, size, gop, bits, first_pass_quantiser);
    measure_model_error(steering.model_error, base, expected,
                        std::max(bits, static_cast<float>(size.gop_pass1_bits)) / average_bits,
                        steepness_over_model(steering.plan, size, gop, first_pass_quantiser));
}

}  // namespace movra
