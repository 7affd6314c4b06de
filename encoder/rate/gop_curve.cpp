#include "encoder/rate/gop_curve.h"

#include <algorithm>
#include <cmath>

#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

// A GOP that keeps its size whatever the step, a still or a black one, has a curve that stays almost flat.
constexpr float flattest_exponent = 0.1f;
constexpr float steepest_exponent = 8;

}  // namespace

bool has_curve(const GopSize& gop) { return gop.gop_probe_bits > 0 && gop.gop_pass1_bits > 0; }

GopCurve gop_curve(const GopSize& gop, float first_pass_quantiser) {
    const float octaves = std::log2(quantiser_scale(probe_base_quantiser) / quantiser_scale(first_pass_quantiser));
    const float fall = std::log2(static_cast<float>(gop.gop_pass1_bits) / gop.gop_probe_bits);
    return {static_cast<float>(gop.gop_pass1_bits), first_pass_quantiser,
            std::clamp(fall / octaves, flattest_exponent, steepest_exponent)};
}

float bits_at(const GopCurve& curve, float base) {
    return curve.bits * std::pow(quantiser_scale(curve.base) / quantiser_scale(base), curve.exponent);
}

float quantiser_for(const GopCurve& curve, float bits) {
    return scaled_quantiser(curve.base, std::pow(curve.bits / bits, 1 / curve.exponent));
}

}  // namespace movra
