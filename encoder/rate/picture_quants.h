// The quantisers of a GOP's I, P and B pictures.
#pragma once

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

}  // namespace movra
