// The non-linear quantiser scale. A quantiser with a fraction lies between two of its codes.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "encoder/base/mpeg2.h"

namespace movra {

// By quantiser_scale_code: ISO/IEC 13818-2 table 7-6, q_scale_type 1.
inline constexpr std::array<int, max_quantiser_code + 1> quantiser_scales = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 12, 14, 16, 18, 20,  22,
    24, 28, 32, 36, 40, 44, 48, 52, 56, 64, 72, 80, 88, 96, 104, 112};

// Of a quantiser within 1.0..31.0.
inline float quantiser_scale(float quantiser) {
    const int code = std::min(static_cast<int>(quantiser), max_quantiser_code - 1);
    return std::lerp(quantiser_scales[code], quantiser_scales[code + 1], quantiser - code);
}

// The quantiser, within 1.0..31.0, whose steps are `factor` times as wide.
inline float scaled_quantiser(float quantiser, float factor) {
    const float scale = factor * quantiser_scale(quantiser);
    if (scale <= quantiser_scales[1]) return min_quantiser;
    if (scale >= quantiser_scales.back()) return max_quantiser;
    const auto above = std::ranges::upper_bound(quantiser_scales, scale), below = above - 1;
    return (below - quantiser_scales.begin()) + (scale - *below) / (*above - *below);
}

// Whether a second pass at `quantiser` codes at half the step of the first pass's or finer. The first pass decided
// its macroblocks and refined its vectors on references coded twice as coarse as the second pass's.
inline bool halves_first_pass_step(float quantiser, float first_pass_quantiser) {
    return 2 * quantiser_scale(quantiser) <= quantiser_scale(first_pass_quantiser);
}

// Whether a second pass at `quantiser` codes at four fifths of the first pass's step or finer, where profiles fast and
// normal refine the first pass's vectors again on the final references. The first pass refined them on references
// coded at its own step; a good deal finer, the references keep detail that those had lost, and vectors refined on
// them predict better. Nearer the first pass's step the refinement costs more than it gains: a B picture's chooses its
// direction again by the error alone, where the first pass chose it by trials, and a P picture's spends more bits than
// the plan expects of it.
inline bool refines_first_pass_vectors(float quantiser, float first_pass_quantiser) {
    return quantiser_scale(quantiser) <= 0.8f * quantiser_scale(first_pass_quantiser);
}

// Whether a second pass at `quantiser` codes at steps half as wide again as the first pass's or wider. A bit is worth
// so much more error there that decisions made at the first pass's step may no longer pay.
inline bool far_coarser_than_first_pass(float quantiser, float first_pass_quantiser) {
    return quantiser_scale(quantiser) >= 1.5f * quantiser_scale(first_pass_quantiser);
}

// Whether a second pass at `quantiser` codes at twice the first pass's step or wider, where it searches vectors again
// on the final references (motion/estimation.h). Those that the first pass found on references coded at its own step
// cost more there: on film grain at code 9 its P pictures took 8 % more bits than a constant-quantiser run's and its B
// pictures 2.5 %, and searched again both take what that run's do. From half as wide again on, the second pass of a
// short noisy clip coding at codes 5 to 6.4 moved its GOPs across the bound and came out 2.9 % short of its size, for a
// hundredth of a dB on grain at 6,000 kbit/s; film grain and tape noise code beyond twice the step and gain the same
// either way.
inline bool doubles_first_pass_step(float quantiser, float first_pass_quantiser) {
    return quantiser_scale(quantiser) >= 2 * quantiser_scale(first_pass_quantiser);
}

}  // namespace movra
