// The quantiser steps of every code, with the matrices in force.
#pragma once

#include <array>
#include <cstdint>

#include "encoder/base/quantiser_scale.h"
#include "encoder/base/settings.h"
#include "encoder/coding/transform.h"

namespace movra {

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
