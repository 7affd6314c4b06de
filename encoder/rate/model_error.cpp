#include "encoder/rate/model_error.h"

#include <algorithm>
#include <cmath>

#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

constexpr float share_of_latest_gop = 0.4f;

}  // namespace

// Where a GOP's bits fall `steepness` times as fast as expected, a correction of the step by some octaves comes back
// from the next GOP as an error of (steepness - 1) times as many, the other way. With a share above the inverse of the
// steepness the correction overshoots, and the GOPs swing from too fine to too coarse and back.
void measure_model_error(ModelError& error, float base, float expected, float weight, float steepness) {
    const float octaves = std::log2(quantiser_scale(base) / quantiser_scale(expected));
    const float share = std::min(share_of_latest_gop * std::min(weight, 1.0f), 1 / std::max(steepness, 1.0f));
    error.octaves = std::lerp(error.octaves, octaves, share);
}

float corrected_quantiser(const ModelError& error, float planned, float tolerated_octaves) {
    const float excess = error.octaves - std::clamp(error.octaves, -tolerated_octaves, tolerated_octaves);
    return excess == 0 ? planned : scaled_quantiser(planned, std::exp2(excess));
}

}  // namespace movra
