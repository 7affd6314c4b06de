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

// The tables code a slowly changing GOP's P pictures finer than its I picture at low rates. Where its P pictures spend
// little beside the I picture at one step, they code mostly what they predict from it, and its step runs on through
// them: there the P pictures come to the I picture's step, wholly where a P picture spends a quarter of the I
// picture's bits or less, not at all from a half on, and between by a power of their ratio; the B pictures keep
// their ratio to the P pictures. At constant quantisers, the P pictures at 0.8 of the I picture's step lost 0.02 to
// 0.11 dB on the reel (a P picture 0.21 to 0.55 of the I picture at code 4), 0.08 to 0.8 on the noisy pan (0.11 to
// 0.14). In two passes at 1,000 and 1,300 kbit/s, fast / normal, the reel gained +0.25 / +0.31 and +0.30 / +0.28 dB,
// the pan up to +0.10, the grain clip up to +0.06. The interlaced clip, whose P pictures spend 0.40 to 0.77, lost up
// to 0.13 with every GOP's P pictures at the I picture's step, and up to 0.12 with those below a half; so it stays
// within 0.05.
inline constexpr float p_leaning_on_i = 0.5f;
inline constexpr float p_wholly_on_i = 0.25f;

// `in_ratios` with the P pictures' step drawn to the I picture's where they are finer, for a GOP whose P pictures
// spend `p_to_i` of its I picture's bits each at one step (0 where unknown).
PictureQuants anchored_on_i(const PictureQuants& in_ratios, float p_to_i);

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
