/*
 * Finds the B pictures' quantiser ratio by fitting powers to the sample's two codings and
 * bisecting for the ratio where both slopes of error per bit meet. The anchors' exponent comes
 * from a separate fit, and its 0 for a missing sample makes the ratio 0 as well.
 */
#include "encoder/rate/b_ratio.h"

#include <algorithm>
#include <cmath>

namespace movra {
namespace {

constexpr float finest_ratio = 1;
constexpr float coarsest_ratio = 2;

// An error that grows with the square of the step is a picture's own.
constexpr float own_error_exponent = 2;

// These conditions keep the logarithms and divisions below defined, and the exponent of the bits
// above 0.
bool sampled(const BSample& sample) {
    return sample.ratio > 1 && sample.bits > 0 && sample.bits_at_anchor_step > sample.bits && sample.error > 0 &&
           sample.error_at_anchor_step > 0 && sample.anchor_bits > 0 && sample.anchor_count > 0 && sample.b_count > 0;
}

}  // namespace

float equal_slopes_b_ratio(const BSample& sample, float anchor_exponent) {
    if (!sampled(sample) || anchor_exponent <= 0) return 0;
    const float octaves = std::log(sample.ratio);
    // The logarithm's base cancels out: 3,000 bits falling to 2,000 at a ratio of 1.5 give an
    // exponent of 1.
    const float bits_exponent = std::log(static_cast<float>(sample.bits_at_anchor_step) / sample.bits) / octaves;
    const float error_exponent =
        std::clamp(std::log(sample.error / sample.error_at_anchor_step) / octaves, 0.05f, own_error_exponent);
    const float followed_share = 1 - error_exponent / own_error_exponent;
    // Error per bit, of one B picture and of the anchors, at B's step `ratio` times the anchors'.
    const auto b_slope = [&](float ratio) {
        return error_exponent / bits_exponent * sample.error_at_anchor_step * std::pow(ratio, error_exponent) /
               (sample.bits_at_anchor_step * std::pow(ratio, -bits_exponent));
    };
    const auto anchor_slope = [&](float ratio) {
        const float followed =
            sample.b_count * followed_share * sample.error_at_anchor_step * std::pow(ratio, error_exponent);
        return own_error_exponent * (sample.anchor_count * sample.error_at_anchor_step + followed) /
               (anchor_exponent * sample.anchor_bits);
    };
    float finer = finest_ratio, coarser = coarsest_ratio;
    // Relative to the anchors' slope, B's only rises with the ratio, so there is at most one
    // crossing. If it lies outside the range, the nearer end is the answer.
    if (b_slope(finer) >= anchor_slope(finer)) return finest_ratio;
    if (b_slope(coarser) <= anchor_slope(coarser)) return coarsest_ratio;
    for (int step = 0; step < 30; ++step) {
        const float middle = (finer + coarser) / 2;
        (b_slope(middle) < anchor_slope(middle) ? finer : coarser) = middle;
    }
    return (finer + coarser) / 2;
}

// Anchors of 8,000 bits at quantiser 4 and 4,000 at 8 give an exponent of 1. Equal quantisers
// would divide by zero, and bits that rise with the quantiser give 0.
float anchor_exponent(const BSample& sample, float first_pass_quantiser, float probe_base) {
    if (!sampled(sample) || sample.first_pass_anchor_bits <= 0 || probe_base == first_pass_quantiser) return 0;
    const float exponent = std::log(static_cast<float>(sample.first_pass_anchor_bits) / sample.anchor_bits) /
                           std::log(probe_base / first_pass_quantiser);
    return std::max(exponent, 0.f);
}

}  // namespace movra
