// The quantisers of a GOP's I, P and B pictures.
#pragma once

#include <array>

#include "encoder/base/mpeg2.h"

namespace movra {

struct PictureQuants {
    float& operator[](PictureType type) { return type == PictureType::i ? q_i : type == PictureType::p ? q_p : q_b; }
    float operator[](PictureType type) const { return PictureQuants(*this)[type]; }

    // Whether nothing is left to raise.
    bool exhausted() const { return std::min({q_i, q_p, q_b}) > 30.9f; }

    float q_i = min_quantiser;
    float q_p = min_quantiser;
    float q_b = min_quantiser;
};

// In the ratios that suit the run's bitrate (1..6) and the GOP's complexity (1..32), limited to 1..31.
PictureQuants set_picture_quants(float base, int quant_ratio_mode, int gop_ratio_index);

// In the given ratios, limited to 1..31.
PictureQuants constant_quants(float value, float p_factor, float b_factor);

// Where a GOP's bits fall with the square of the step or faster, its texture is falling into the dead zone, as noise
// and grain do. B pictures coded at a coarser step than their anchors then lose it nearly all (a dark noisy scene at
// 6,000 kbit/s: P pictures of 71 kB, B pictures of 5.5 kB), and such a GOP codes every picture at one step.
inline constexpr float steepness_at_one_step = 2;

// What a GOP costs at these quantisers over what it costs with every picture at `base`, its bits falling as this power
// of the step. `shares` are those of its bits by picture type (I, P, B) with every picture at one step.
float relative_cost(const PictureQuants& quants, float base, float exponent, const std::array<float, 3>& shares);

// All at the one step at which a GOP costs what it costs in `in_ratios`, its bits falling as this power of the step.
// `shares` are those of its bits by picture type (I, P, B) with every picture at one step.
PictureQuants at_one_step(const PictureQuants& in_ratios, float base, float exponent,
                          const std::array<float, 3>& shares);

}  // namespace movra
