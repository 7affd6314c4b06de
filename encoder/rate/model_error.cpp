#include "encoder/rate/model_error.h"

#include <algorithm>
#include <cmath>

#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

constexpr float share_of_latest_gop = 0.4f;

}  // namespace

void measure_model_error(ModelError& error, float base, float expected, float weight) {
    const float octaves = std::log2(quantiser_scale(base) / quantiser_scale(expected));
    error.octaves = std::lerp(error.octaves, octaves, share_of_latest_gop * std::min(weight, 1.0f));
}

float corrected_quantiser(const ModelError& error, float planned, float tolerated_octaves) {
    const float excess = error.octaves - std::clamp(error.octaves, -tolerated_octaves, tolerated_octaves);
    return excess == 0 ? planned : scaled_quantiser(planned, std::exp2(excess));
}

}  // namespace movra
