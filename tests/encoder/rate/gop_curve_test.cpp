#include "encoder/rate/gop_curve.h"

#include <gmock/gmock.h>

#include "encoder/rate/bit_plan.h"

namespace movra {
namespace {

GopSize probed_gop(int pass1_bits, int probe_bits, float probe_base = probe_base_quantiser) {
    return {.gop_frame_count = 12,
            .gop_pass1_bits = pass1_bits,
            .gop_zone_factor = 1,
            .gop_ratio_index = 1,
            .luma_sum = 0,
            .gop_probe_bits = probe_bits,
            .gop_probe_base = probe_base};
}

// A probe finer than the first pass (code 2, half its step) tells the slope as well as a coarser one.
TEST(GopCurve, PassesThroughBothCodingsAndTurnsBack) {
    const struct {
        int pass1_bits, probe_bits;
        float probe_base, exponent;
    } cases[] = {{1'000'000, 500'000, 8, 1},
                 {16'000'000, 1'800'000, 8, 3.15f},
                 {400'000, 400'000, 8, 0.1f},
                 {1'000'000, 8'000'000, 2, 3}};
    for (const auto& [pass1_bits, probe_bits, probe_base, exponent] : cases) {
        const GopSize gop = probed_gop(pass1_bits, probe_bits, probe_base);
        ASSERT_TRUE(has_curve(gop));
        const GopCurve curve = gop_curve(gop, 4);
        EXPECT_NEAR(curve.exponent, exponent, 0.01f);
        EXPECT_FLOAT_EQ(bits_at(curve, 4), pass1_bits);
        if (exponent > 0.1f) {
            EXPECT_NEAR(bits_at(curve, probe_base), probe_bits, probe_bits * 1e-5);
        }
        for (const float base : {2.5f, 6.f, 11.f}) EXPECT_NEAR(quantiser_for(curve, bits_at(curve, base)), base, 1e-3);
    }
    EXPECT_FALSE(has_curve({12, 1'000'000, 1, 1, 0}));
}

// A probe between codes 1 and 2 splits its rows between the two: its bits are theirs in proportion. The curve through
// it passes through both codes, as GOPs whose bits fall with a power of the step have them. None for a probe at a whole
// code or coarser than code 2, nor for a GOP whose bits fall with the square of the step or faster.
TEST(GopCurve, ACurveThroughAProbeOfSplitRowsPassesThroughBothCodes) {
    for (const float exponent : {0.8f, 1.2f, 1.6f}) {
        for (const float probe_base : {1.3f, 1.69f}) {
            const float code_one = 1e6f * std::pow(4.f, exponent), code_two = 1e6f * std::pow(2.f, exponent);
            const int probe_bits = static_cast<int>(std::lerp(code_one, code_two, probe_base - 1));
            const std::optional<GopCurve> curve =
                curve_through_split_probe(probed_gop(1'000'000, probe_bits, probe_base), 4);
            ASSERT_TRUE(curve) << exponent << " " << probe_base;
            EXPECT_NEAR(curve->exponent, exponent, 1e-3f);
            EXPECT_NEAR(bits_at(*curve, 1) / code_one, 1, 1e-3f);
            EXPECT_NEAR(bits_at(*curve, 2) / code_two, 1, 1e-3f);
            EXPECT_FLOAT_EQ(bits_at(*curve, 4), 1'000'000);
        }
    }
    EXPECT_FALSE(curve_through_split_probe(probed_gop(1'000'000, 2'300'000, 2), 4));
    EXPECT_FALSE(curve_through_split_probe(probed_gop(1'000'000, 1'500'000, 3.17f), 4));
    EXPECT_FALSE(curve_through_split_probe(probed_gop(1'000'000, 0, 1.5f), 4));
    EXPECT_FALSE(curve_through_split_probe(probed_gop(1'000'000, 16'000'000, 1.5f), 4));  // its chord: 2.8
}

// GOPs that spend a fifth more than their curves expect move the curves 0.4 of the way there at each, from the one just
// corrected.
TEST(GopCurve, TheCurvesErrorFollowsWhatTheGopsSpend) {
    const GopCurve curve = {1'000'000, 4, 1};
    CurveError error;
    EXPECT_FLOAT_EQ(corrected_curve(curve, error).bits, curve.bits);
    for (int gop = 1; gop <= 8; ++gop) {
        const float expected = bits_at(corrected_curve(curve, error), 2);
        measure_curve_error(error, expected, 1.2f * bits_at(curve, 2));
        EXPECT_NEAR(error.octaves, (1 - std::pow(0.6f, gop)) * std::log2(1.2f), 1e-5f) << gop;
    }
    EXPECT_NEAR(corrected_curve(curve, error).bits / curve.bits, 1.2f, 0.01f);
}

TEST(GopCurve, TheQuantiserStaysWithinItsRange) {
    const GopCurve curve = gop_curve({12, 1'000'000, 1, 1, 0, 999'000}, 4);
    EXPECT_EQ(quantiser_for(curve, 1), max_quantiser);
    EXPECT_EQ(quantiser_for(curve, 1e9f), min_quantiser);
}

// Where the GOPs probed before it, each on its own curve, meet the asked bits at a base finer than the first pass's,
// or coarser than the probe's usual step, the probe of the next GOP codes at that base: a clean GOP whose bits halve as
// the step doubles, and grain whose bits fall with the third power, 12 frames each. Where they meet it between the two,
// or less than a quarter octave beyond the usual step, the probe stays at that step.
TEST(GopCurve, TheProbeCodesWhereThePlanCodes) {
    ProbedTotals totals;
    add_probed_gop(totals, probed_gop(1'200'000, 600'000), 4);
    add_probed_gop(totals, probed_gop(4'800'000, 600'000), 4);
    add_probed_gop(totals, probed_gop(2'000'000, 0), 4);  // not probed: counts for nothing
    EXPECT_EQ(totals.frame_count, 24);
    for (const double bits_per_frame : {30'000., 700'000., 1'000'000., 3'000'000.}) {
        const float base = next_probe_base(totals, probed_gop(1, 0), 4, bits_per_frame);
        const double total = bits_at(gop_curve(probed_gop(1'200'000, 600'000), 4), base) +
                             bits_at(gop_curve(probed_gop(4'800'000, 600'000), 4), base);
        EXPECT_NEAR(total / (24 * bits_per_frame), 1, 0.01) << bits_per_frame;
    }
    EXPECT_EQ(next_probe_base(totals, probed_gop(1, 0), 4, 1e9), min_quantiser);
    // Just finer than the first pass's step, the probe keeps a third of an octave from it.
    EXPECT_NEAR(next_probe_base(totals, probed_gop(1, 0), 4, 270'000), 3.17f, 0.01f);
    for (const double bits_per_frame : {45'000., 60'000., 250'000.}) {
        EXPECT_EQ(next_probe_base(totals, probed_gop(1, 0), 4, bits_per_frame), probe_base_quantiser);
    }
    // Far coarser, it keeps within half an octave of that step: code 9.66, at 11.3 times the finest step.
    for (const double bits_per_frame : {1., 25'000.}) {
        EXPECT_NEAR(next_probe_base(totals, probed_gop(1, 0), 4, bits_per_frame), 9.66f, 0.01f);
    }
}

// Before any GOP was probed, the first goes by the base that the model gives it for the asked bits where that is finer
// than the first pass's; coarser, the model is no guide to grain, and the probe keeps its usual step.
TEST(GopCurve, TheFirstProbeGoesByTheModelsBaseOnlyWhereItIsFiner) {
    EXPECT_FLOAT_EQ(next_probe_base({}, probed_gop(1'200'000, 0), 4, 300'000), quant_from_bits(3));
    for (const double bits_per_frame : {20'000., 40'000., 85'000.}) {
        EXPECT_EQ(next_probe_base({}, probed_gop(1'200'000, 0), 4, bits_per_frame), probe_base_quantiser);
    }
}

}  // namespace
}  // namespace movra
