/*
 * Turns one base quantiser into those of the I, P and B pictures, and weighs what such a set costs
 * in bits. The ratios come from tables or from the caller, and the results pass through one
 * function that limits them. The cost model takes bits to fall as a power of the quantiser step,
 * and is inverted to replace a set in ratios by a single quantiser of equal cost.
 */
#include "encoder/rate/picture_quants.h"

#include "encoder/base/gop_decision.h"
#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

// In percent of the I quantiser, by quant_ratio_mode and gop_ratio_index.
using RatioTable = uint8_t[6][max_gop_ratio_index];

// clang-format off
constexpr RatioTable p_ratio_table = {
    { 80,  75,  78,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  92,  94,
      96,  98, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
    { 82,  76,  78,  79,  80,  81,  82,  84,  85,  85,  86,  86,  86,  86,  87,  87,
      87,  88,  88,  89,  90,  90,  91,  92,  92,  93,  93,  94,  94,  95,  95,  95},
    { 90,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,
     100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
    {105, 102, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
     100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
    {105, 102, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
     100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
    {105, 102, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
     100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
};

constexpr RatioTable b_ratio_table = {
    {106, 105, 104, 103, 102, 101, 100,  98,  96,  95,  95,  94,  94,  94,  93,  93,
      93,  93,  92,  92,  92,  91,  91,  91,  91,  90,  90,  90,  90,  90,  90,  90},
    {116, 115, 114, 113, 112, 111, 110, 109, 108, 107, 106, 105, 104, 103, 102, 101,
     100, 100, 100,  99,  99,  99,  98,  98,  98,  97,  97,  97,  97,  96,  96,  96},
    {135, 134, 133, 132, 131, 130, 129, 128, 127, 126, 125, 124, 123, 122, 121, 120,
     119, 118, 117, 116, 115, 114, 113, 112, 111, 110, 110, 110, 110, 110, 110, 110},
    {145, 144, 143, 142, 141, 140, 139, 138, 137, 136, 135, 134, 133, 132, 131, 130,
     129, 128, 127, 126, 125, 124, 123, 122, 120, 120, 120, 120, 120, 120, 120, 120},
    {147, 146, 145, 144, 142, 140, 139, 138, 137, 136, 135, 134, 133, 132, 131, 130,
     129, 128, 127, 126, 125, 124, 123, 122, 121, 120, 120, 120, 120, 120, 120, 120},
    {150, 148, 146, 144, 142, 140, 139, 138, 137, 136, 135, 134, 133, 132, 131, 130,
     129, 128, 127, 126, 125, 124, 123, 122, 121, 120, 120, 120, 120, 120, 120, 120},
};
// clang-format on

}  // namespace

// Mode and index count from 1. With both at 1, a base of 10 gives 10 for I, 8 for P and 10.6 for B
// pictures.
PictureQuants set_picture_quants(float base, int quant_ratio_mode, int gop_ratio_index) {
    const auto ratio = [&](const RatioTable& table) {
        return table[quant_ratio_mode - 1][gop_ratio_index - 1] / 100.f;
    };
    return constant_quants(base, ratio(p_ratio_table), ratio(b_ratio_table));
}

PictureQuants constant_quants(float value, float p_factor, float b_factor) {
    const auto limited = [](float quantiser) { return std::clamp(quantiser, min_quantiser, max_quantiser); };
    return {limited(value), limited(value * p_factor), limited(value * b_factor)};
}

float relative_cost(const PictureQuants& quants, float base, float exponent, const std::array<float, 3>& shares) {
    float cost = 0;
    for (const PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
        const float share = shares[static_cast<int>(type) - 1];
        // With shares of 0.2, 0.3 and 0.5, an exponent of 2 and only the B step 1.25 times the
        // base's, the cost is 0.2 + 0.3 + 0.5 x 0.64 = 0.82.
        cost += share * std::pow(quantiser_scale(quants[type]) / quantiser_scale(base), -exponent);
    }
    return cost;
}

PictureQuants at_one_step(const PictureQuants& in_ratios, float base, float exponent,
                          const std::array<float, 3>& shares) {
    const float cost = relative_cost(in_ratios, base, exponent, shares);
    // Solves the power law for the step, so the exponent can't be 0: a cost of 0.82 at an exponent
    // of 2 asks for about 1.104 times the base's step.
    return constant_quants(scaled_quantiser(base, std::pow(cost, -1 / exponent)), 1, 1);
}

}  // namespace movra
