// The quantiser steps of every code, with the matrices in force.
#pragma once

#include <array>
#include <cstdint>

#include "encoder/base/quantiser_scale.h"
#include "encoder/base/settings.h"
#include "encoder/coding/transform.h"

namespace movra {

// What is done to a block's levels after the quantiser.
enum class LevelSearch {
    none,     // the levels of the dead-zone quantiser
    greedy,   // a coefficient is dropped when its bits cost more than the error that it removes
    trellis,  // the cheapest of all combinations
};

// The search that a profile makes.
LevelSearch level_search_of(EncoderProfile profile);

struct Quantisers {
    Quantisers(const QuantMatrices& matrices, LevelSearch search);
    Quantisers(const QuantMatrices& matrices, EncoderProfile profile)
        : Quantisers(matrices, level_search_of(profile)) {}

    LevelSearch search;
    std::array<StepTable, max_quantiser_code + 1> intra{};  // by quantiser_scale_code
    std::array<StepTable, max_quantiser_code + 1> nonintra{};
};

// The dead zone's levels, with a wider dead zone in non-intra blocks, for B pictures that take them in place of the
// greedy walk's: near the sizes that the walk gives such pictures, for a fraction of its work.
Quantisers walkless_b_quantisers(const QuantMatrices& matrices);

}  // namespace movra
