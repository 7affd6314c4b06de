// The non-linear quantiser scale, and the steps that it gives with the matrices in force.
#pragma once

#include <array>
#include <cstdint>

#include "encoder/base/settings.h"
#include "encoder/coding/transform.h"

namespace movra {

inline constexpr int max_quantiser_code = 31;

// By quantiser_scale_code: ISO/IEC 13818-2 table 7-6, q_scale_type 1.
inline constexpr std::array<int, max_quantiser_code + 1> quantiser_scales = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 12, 14, 16, 18, 20,  22,
    24, 28, 32, 36, 40, 44, 48, 52, 56, 64, 72, 80, 88, 96, 104, 112};

// The quantiser, 1.0..31.0, whose steps are `factor` times as wide as those of the given one.
float scaled_quantiser(float quantiser, float factor);

struct StepTable {
    QuantMultipliers multipliers;
    Block<uint16_t> step;  // matrix entry x quantiser scale: the step in sixteenths
};

// By quantiser_scale_code.
struct Quantisers {
    Quantisers(const QuantMatrices& matrices, EncoderProfile profile);

    std::array<StepTable, max_quantiser_code + 1> intra{};
    std::array<StepTable, max_quantiser_code + 1> nonintra{};
};

}  // namespace movra
