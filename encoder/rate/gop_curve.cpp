#include "encoder/rate/gop_curve.h"

#include <algorithm>
#include <cmath>

#include "encoder/base/quantiser_scale.h"
#include "encoder/rate/bit_plan.h"

namespace movra {
namespace {

// A GOP that keeps its size whatever the step, a still or a black one, has a curve that stays almost flat.
constexpr float flattest_exponent = 0.1f;
constexpr float steepest_exponent = 8;

// A probe finer than the first pass keeps at least this far from its step, so that the two codings tell a slope rather
// than differences of a few percent.
constexpr float nearest_probe_octaves = 1 / 3.f;

// A probe moves coarser than its usual step only where the plan codes at least this far beyond it: nearer, its chord
// tells little that the one through the usual step doesn't, and the GOPs' curves stay as they were.
constexpr float nearest_coarser_probe_octaves = 0.25f;

// A probe coarser than its usual step keeps within this of it. A GOP's curve is a chord from the first pass's step:
// through the usual step, that of grain puts the plan far coarser than it codes, and one drawn to a base far off
// misses the slope where the plan codes, and stays in the totals of the GOPs after it.
constexpr float farthest_probe_octaves = 0.5f;

constexpr float ladder_rungs_per_octave = 16;

constexpr float share_of_latest_gop = 0.4f;

// Rung 0 is quantiser 1. Between rungs, a fraction.
float ladder_base(float rung) { return scaled_quantiser(min_quantiser, std::exp2(rung / ladder_rungs_per_octave)); }

int ladder_rungs() { return 1 + static_cast<int>(ladder_rungs_per_octave * std::log2(quantiser_scale(max_quantiser))); }

// The probe's step for a plan expected at this base.
float probe_step(float base, float first_pass_quantiser) {
    if (base >= first_pass_quantiser) {
        if (base < scaled_quantiser(probe_base_quantiser, std::exp2(nearest_coarser_probe_octaves))) {
            return probe_base_quantiser;
        }
        return std::min(base, scaled_quantiser(probe_base_quantiser, std::exp2(farthest_probe_octaves)));
    }
    return std::min(base, scaled_quantiser(first_pass_quantiser, std::exp2(-nearest_probe_octaves)));
}

}  // namespace

bool has_curve(const GopSize& gop) { return gop.gop_probe_bits > 0 && gop.gop_pass1_bits > 0; }

GopCurve gop_curve(const GopSize& gop, float first_pass_quantiser) {
    const float octaves = std::log2(quantiser_scale(gop.gop_probe_base) / quantiser_scale(first_pass_quantiser));
    const float fall = std::log2(static_cast<float>(gop.gop_pass1_bits) / gop.gop_probe_bits);
    return {static_cast<float>(gop.gop_pass1_bits), first_pass_quantiser,
            std::clamp(fall / octaves, flattest_exponent, steepest_exponent)};
}

float bits_at(const GopCurve& curve, float base) {
    return curve.bits * std::pow(quantiser_scale(curve.base) / quantiser_scale(base), curve.exponent);
}

std::optional<GopCurve> curve_through_split_probe(const GopSize& gop, float first_pass_quantiser) {
    const float to_code_two = gop.gop_probe_base - min_quantiser;
    if (!has_curve(gop) || to_code_two <= 0 || to_code_two >= 1 || first_pass_quantiser < 2) return std::nullopt;
    // Where the GOP's bits fall with the square of the step or faster, its texture falls into the dead zone on the way
    // (the noisy pan's first GOP, probed at 1.69: 3.2), and no one power holds from the first pass to code 1.
    if (gop_curve(gop, first_pass_quantiser).exponent >= steepness_at_one_step) return std::nullopt;
    // The probe's bits over the first pass's, as the mixture of the two codes has them at this exponent: they grow
    // with it, as both codes lie finer than the first pass.
    const auto probe_ratio = [&](float exponent) {
        const float code_one = bits_at({1, first_pass_quantiser, exponent}, min_quantiser);
        return std::lerp(code_one, bits_at({1, first_pass_quantiser, exponent}, 2), to_code_two);
    };
    const float ratio = static_cast<float>(gop.gop_probe_bits) / gop.gop_pass1_bits;
    float flat = flattest_exponent, steep = steepest_exponent;
    for (int step = 0; step < 40; ++step) {
        const float middle = (flat + steep) / 2;
        (probe_ratio(middle) < ratio ? flat : steep) = middle;
    }
    return GopCurve{static_cast<float>(gop.gop_pass1_bits), first_pass_quantiser, (flat + steep) / 2};
}

void measure_curve_error(CurveError& error, float expected_bits, float bits) {
    error.octaves = std::lerp(error.octaves, error.octaves + std::log2(bits / expected_bits), share_of_latest_gop);
}

GopCurve corrected_curve(GopCurve curve, const CurveError& error) {
    curve.bits *= std::exp2(error.octaves);
    return curve;
}

float quantiser_for(const GopCurve& curve, float bits) {
    return scaled_quantiser(curve.base, std::pow(curve.bits / bits, 1 / curve.exponent));
}

bool probes_at_one_step(float probe_base, float first_pass_quantiser) { return probe_base < first_pass_quantiser; }

void add_probed_gop(ProbedTotals& totals, const GopSize& gop, float first_pass_quantiser) {
    if (!has_curve(gop)) return;
    totals.bits.resize(ladder_rungs());
    const GopCurve curve = gop_curve(gop, first_pass_quantiser);
    for (int rung = 0; rung < std::ssize(totals.bits); ++rung) {
        totals.bits[rung] += gop.gop_zone_factor * bits_at(curve, ladder_base(rung));
    }
    totals.frame_count += gop.gop_frame_count;
}

float next_probe_base(const ProbedTotals& totals, const GopSize& gop, float first_pass_quantiser,
                      double bits_per_frame) {
    if (totals.frame_count == 0) {
        // The model is a mean over ordinary footage. Coarser than the first pass it is no guide to grain, whose bits
        // fall faster there, and the first probe codes at the usual step.
        const double ratio = bits_per_frame * gop.gop_frame_count * gop.gop_zone_factor / gop.gop_pass1_bits;
        const float modelled = quant_from_bits(static_cast<float>(ratio));
        return modelled < first_pass_quantiser ? probe_step(modelled, first_pass_quantiser) : probe_base_quantiser;
    }
    const double budget = bits_per_frame * totals.frame_count;
    // The totals fall as the base rises; between two rungs they are taken to fall as a power of the step.
    const auto above = std::ranges::find_if(totals.bits, [&](double bits) { return bits <= budget; });
    float base = max_quantiser;
    if (above == totals.bits.begin()) {
        base = min_quantiser;
    } else if (above != totals.bits.end()) {
        const double fraction = std::log(above[-1] / budget) / std::log(above[-1] / above[0]);
        base = ladder_base(static_cast<float>(above - totals.bits.begin() - 1 + fraction));
    }
    return probe_step(base, first_pass_quantiser);
}

}  // namespace movra
