#include "encoder/rate/second_pass_steering.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "encoder/base/quantiser_scale.h"
#include "encoder/rate/gop_curve.h"
#include "tests/encoder/rate/rate_fixtures.h"

namespace movra {
namespace {

// The GOP's size over its first-pass size at which the model expects this base quantiser.
float model_ratio(float base) {
    float low = 0.2f, high = 1.5f;
    for (int step = 0; step < 40; ++step) {
        const float middle = std::sqrt(low * high);
        (quant_from_bits(middle) > base ? low : high) = middle;
    }
    return std::sqrt(low * high);
}

// The bits of a pass over the planned GOPs, coded by a coder whose bits fall as the model's do but `octaves` of the
// step later: below zero they fall faster, as those of most footage do in Movra.
int64_t second_pass_bits(float octaves, const BitPlan& plan, const FirstPassSizes& sizes) {
    Steering steering = {plan};
    int64_t spent = 0;
    for (int gop = 0; gop < std::ssize(sizes.gops); ++gop) {
        const int frames_left = 15 * (std::ssize(sizes.gops) - gop);
        const float base = std::clamp(steered_base(steering, gop, spent, frames_left, pal.mb_count).base, min_quantiser,
                                      max_quantiser);
        const float bits = sizes.gops[gop].gop_pass1_bits * model_ratio(scaled_quantiser(base, std::exp2(-octaves)));
        learn_from_gop(steering, sizes, gop, base, bits, 4);
        spent += std::llround(bits);
    }
    return spent;
}

TEST(SecondPassSteering, AShortPassWhoseBitsFallOtherwiseThanTheModelsLandsOnItsTargets) {
    FirstPassSizes sizes;
    for (int gop = 0; gop < 15; ++gop)
        sizes.gops.push_back({15, 3'500'000 + 90'000 * (gop % 5), 1, 1, int64_t{100} * 15 * pal.luma_size});
    const BitPlan plan = plan_bits(pal_settings(4'000'000, 8'000'000, 225), sizes, [](int) {});
    for (const float octaves : {0.f, -0.2f, -0.4f, 0.3f}) {
        EXPECT_NEAR(second_pass_bits(octaves, plan, sizes), plan.planned_bits_total, 0.005 * plan.planned_bits_total)
            << octaves;
    }
}

// A GOP that the model expected at 13.3 came out at 12, a little beyond the drift correction's reach in a short pass.
TEST(SecondPassSteering, ASmallLastingErrorIsCorrectedWhereThePlanSetsTargets) {
    for (const bool one_base_quantiser : {false, true}) {
        const FirstPassSizes sizes = {{}, {{15, 4'000'000, 1, 1, int64_t{100} * 15 * pal.luma_size}, {}}};
        Steering steering;
        steering.plan.planned_bits_cum = {1'000'000, 2'000'000};
        steering.plan.planned_bits_total = 2'000'000;
        steering.plan.gop_planned_quant = {12, 8};
        steering.plan.one_base_quantiser = one_base_quantiser;
        learn_from_gop(steering, sizes, 0, steered_base(steering, 0, 0, 30, pal.mb_count).base, 1'000'000, 4);
        const float base = steered_base(steering, 1, 1'000'000, 15, pal.mb_count).base;
        if (one_base_quantiser) {
            EXPECT_FLOAT_EQ(base, 8);
        } else {
            EXPECT_NEAR(base, 7.54f, 0.01f);
        }
    }
}

// Noise that falls into the dead zone past the probe: planned by their own curves, whose bits fall with the step to
// the power of 2.5, the GOPs come out at half their plan at the planned base, and their bits fall with the fifth power.
TEST(SecondPassSteering, AtOneBaseWhatTheFirstGopsLeftUnspentGoesToTheGopsStillToCome) {
    constexpr int gop_count = 18, pass1_bits = 16'000'000, planned_bits = 1'000'000;
    const GopSize gop_size = {
        15, pass1_bits, 1, 1, int64_t{100} * 15 * pal.luma_size, static_cast<int>(pass1_bits / std::exp2(2.5))};
    const FirstPassSizes sizes = {{}, std::vector(gop_count, gop_size)};
    const float planned_base = quantiser_for(gop_curve(gop_size, 4), planned_bits);
    Steering steering;
    for (int gop = 0; gop < gop_count; ++gop)
        steering.plan.planned_bits_cum.push_back(int64_t{planned_bits} * (gop + 1));
    steering.plan.planned_bits_total = steering.plan.planned_bits_cum.back();
    steering.plan.gop_planned_quant.assign(gop_count, planned_base);
    steering.plan.gop_own_curve.assign(gop_count, true);
    steering.plan.gop_steepness.assign(gop_count, gop_curve(gop_size, 4).exponent);
    steering.plan.one_base_quantiser = true;

    int64_t spent = 0;
    for (int gop = 0; gop < gop_count; ++gop) {
        const int frames_left = 15 * (gop_count - gop);
        const float base = std::clamp(steered_base(steering, gop, spent, frames_left, pal.mb_count).base, min_quantiser,
                                      max_quantiser);
        const float bits = planned_bits / 2 * std::pow(quantiser_scale(planned_base) / quantiser_scale(base), 5.f);
        learn_from_gop(steering, sizes, gop, base, bits, 4);
        spent += std::llround(bits);
    }
    EXPECT_NEAR(spent, steering.plan.planned_bits_total, 0.01 * steering.plan.planned_bits_total);
}

// A still under light noise, planned by the model a little finer than the first pass: its probe tells that its bits
// fall with the step to the power of 4.3 there, five times as fast as the model's. Corrected in full shares, the GOPs
// swung from too fine to too coarse and back, and the pass ended over its plan.
TEST(SecondPassSteering, GopsWhoseBitsFallFarFasterThanTheModelsDoNotSwing) {
    constexpr int gop_count = 24, pass1_bits = 1'000'000;
    constexpr float exponent = 4.3f, probe_base = 3.2f;
    const int probe_bits =
        static_cast<int>(pass1_bits * std::pow(quantiser_scale(4) / quantiser_scale(probe_base), exponent));
    const GopSize gop_size = {15, pass1_bits, 1, 1, int64_t{100} * 15 * pal.luma_size, probe_bits, probe_base};
    const FirstPassSizes sizes = {{}, std::vector(gop_count, gop_size)};
    constexpr float planned_ratio = 1.15f;
    Steering steering;
    for (int gop = 0; gop < gop_count; ++gop)
        steering.plan.planned_bits_cum.push_back(static_cast<int64_t>(planned_ratio * pass1_bits) * (gop + 1));
    steering.plan.planned_bits_total = steering.plan.planned_bits_cum.back();
    steering.plan.gop_planned_quant.assign(gop_count, quant_from_bits(planned_ratio));
    steering.plan.gop_own_curve.assign(gop_count, false);

    int64_t spent = 0;
    std::vector<float> bases;
    for (int gop = 0; gop < gop_count; ++gop) {
        const int frames_left = 15 * (gop_count - gop);
        const float base = std::clamp(steered_base(steering, gop, spent, frames_left, pal.mb_count).base, min_quantiser,
                                      max_quantiser);
        const float bits = pass1_bits * std::pow(quantiser_scale(4) / quantiser_scale(base), exponent);
        learn_from_gop(steering, sizes, gop, base, bits, 4);
        spent += std::llround(bits);
        bases.push_back(base);
    }
    // The first GOPs find the step, and the last ones make up what is left over.
    const auto [lowest, highest] = std::minmax_element(bases.begin() + gop_count / 4, bases.end() - gop_count / 4);
    EXPECT_LT(*highest - *lowest, 0.2f);
    // The first GOP, at the model's base, comes out 75 % over its plan: a pass of 24 GOPs makes up most of it.
    EXPECT_NEAR(spent, steering.plan.planned_bits_total, 0.015 * steering.plan.planned_bits_total);
}

// Interlaced footage at 4,000 kbit/s: the model plans every GOP, within its tolerance of their curves, whose bits fall
// with the step to the power of 1.8 from the first pass to the probe. Learning from the first GOPs alone, the first
// came out at 0.69 of its plan and the ones after it made that up finer.
TEST(SecondPassSteering, TheCurvesTellTheModelsErrorBeforeTheFirstGop) {
    constexpr float exponent = 1.8f;
    const auto bits_at_base = [&](int pass1_bits, float base) {
        return pass1_bits * std::pow(quantiser_scale(4) / quantiser_scale(base), exponent);
    };
    FirstPassSizes sizes;
    for (int gop = 0; gop < 15; ++gop) {
        const int pass1_bits = 2'800'000 + 300'000 * (gop % 4);
        sizes.gops.push_back(
            {15, pass1_bits, 1, 1, int64_t{100} * 15 * pal.luma_size, static_cast<int>(bits_at_base(pass1_bits, 8))});
    }
    const BitPlan plan = plan_bits(pal_settings(4'000'000, 8'000'000, 225), sizes, [](int) {});
    ASSERT_FALSE(plan.one_base_quantiser);
    Steering steering = {plan, {}, model_error_from_curves(plan, sizes, 4, 1)};
    int64_t spent = 0;
    std::vector<float> bases;
    for (int gop = 0; gop < std::ssize(sizes.gops); ++gop) {
        const int frames_left = 15 * (std::ssize(sizes.gops) - gop);
        const float base = steered_base(steering, gop, spent, frames_left, pal.mb_count).base;
        const float bits = bits_at_base(sizes.gops[gop].gop_pass1_bits, base);
        learn_from_gop(steering, sizes, gop, base, bits, 4);
        spent += std::llround(bits);
        bases.push_back(base);
    }
    EXPECT_NEAR(bits_at_base(sizes.gops[0].gop_pass1_bits, bases[0]), plan.planned_bits_cum[0],
                0.05 * plan.planned_bits_cum[0]);
    const auto [lowest, highest] = std::ranges::minmax(bases);
    EXPECT_LT(std::log2(quantiser_scale(highest) / quantiser_scale(lowest)), 0.1f);
    EXPECT_NEAR(spent, plan.planned_bits_total, 0.01 * plan.planned_bits_total);
}

// Clean film, probed finer than the first pass at one step, is planned by the model finer still, in the ratios: the
// model put its first GOP at 2.18 where it spent 0.71 of its plan, and the GOPs after it made that up finer. Its curve,
// taken over to the ratios, tells the error before the first GOP is coded.
TEST(SecondPassSteering, ACurveProbedFinerAtOneStepTellsTheModelsErrorInTheRatios) {
    constexpr float exponent = 1.1f;
    constexpr std::array<float, 3> shares = {0.3f, 0.3f, 0.4f};
    const EncSettings settings = pal_settings(6'000'000, 8'000'000, 225);
    const auto one_step_bits = [&](int pass1_bits, float step) {
        return pass1_bits * std::pow(quantiser_scale(4) / quantiser_scale(step), exponent);
    };
    FirstPassSizes sizes;
    for (int gop = 0; gop < 15; ++gop) {
        const int pass1_bits = 1'500'000 + 300'000 * (gop % 4);
        sizes.gops.push_back({15, pass1_bits, 1, 1, int64_t{100} * 15 * pal.luma_size,
                              static_cast<int>(one_step_bits(pass1_bits, 2.3f)), 2.3f});
        for (const char type : std::string_view("IBBPBBPBBPBBPBB")) {
            const float share = shares[static_cast<int>(type_of(type)) - 1] / (type == 'I' ? 1 : type == 'P' ? 4 : 10);
            sizes.picture_size_log.push_back({static_cast<int>(share * pass1_bits / 8), type_of(type)});
        }
    }
    const BitPlan plan = plan_bits(settings, sizes, [](int) {});
    ASSERT_FALSE(plan.one_base_quantiser);
    ASSERT_LT(plan.gop_planned_quant[0], 4);
    const int mode = settings.quant_ratio_mode();
    const auto ratios_bits = [&](int gop, float base) {
        const PictureQuants quants = set_picture_quants(base, mode, sizes.gops[gop].gop_ratio_index);
        return one_step_bits(sizes.gops[gop].gop_pass1_bits, base) *
               relative_cost(quants, base, exponent, plan.gop_type_shares[gop]);
    };
    const auto first_gop_share = [&](const ModelError& error) {
        Steering steering = {plan, {}, error};
        const float base = steered_base(steering, 0, 0, 15 * std::ssize(sizes.gops), pal.mb_count).base;
        return ratios_bits(0, base) / plan.planned_bits_cum[0];
    };
    EXPECT_LT(first_gop_share({}), 0.85);
    EXPECT_NEAR(first_gop_share(model_error_from_curves(plan, sizes, 4, mode)), 1, 0.05);
}

// A chord through the first pass and a probe finer than the plan's step, or a plan where some GOPs go by their own
// curves, whose error the steering learns within a tolerance, tells nothing of the model's error beforehand.
TEST(SecondPassSteering, OnlyChordsAcrossThePlansStepsTellTheModelsError) {
    const struct {
        float probe_base;
        double probe_ratio;  // of the first pass's bits
        int planned_bits;
        bool one_base_quantiser;
        bool tells;
    } cases[] = {
        {8, 0.3, 700'000, false, true},
        {3.2f, 1.6, 700'000, false, false},  // clean film probed finer than the first pass
        {8, 0.3, 1'200'000, false, false},   // planned finer than the first pass
        {8, 0.3, 700'000, true, false},
    };
    for (const auto& c : cases) {
        const FirstPassSizes sizes = {{},
                                      {{15, 1'000'000, 1, 1, int64_t{100} * 15 * pal.luma_size,
                                        static_cast<int>(c.probe_ratio * 1'000'000), c.probe_base}}};
        BitPlan plan;
        plan.planned_bits_cum = {c.planned_bits};
        plan.gop_planned_quant = {quant_from_bits(c.planned_bits / 1e6f)};
        plan.one_base_quantiser = c.one_base_quantiser;
        EXPECT_EQ(model_error_from_curves(plan, sizes, 4, 1).octaves != 0, c.tells)
            << c.probe_base << " " << c.planned_bits;
    }
}

// GOPs coded by their curves meet their aims; the first two, planned by the model, came out far off their plans, as
// clean film's did at 5,000 kbit/s (0.57 and 0.76). The GOPs after them answer it together, each by the same share
// of its plan, and the pass ends on its total.
TEST(SecondPassSteering, GopsOnTheirCurvesAnswerWhatTheGopsBeforeMissedInProportionToTheirPlans) {
    constexpr int gop_count = 19;
    BitPlan plan;
    for (int gop = 0; gop < gop_count; ++gop) {
        const int64_t before = gop > 0 ? plan.planned_bits_cum.back() : 0;
        plan.planned_bits_cum.push_back(before + 2'000'000 + 500'000 * (gop % 4));
    }
    plan.planned_bits_total = plan.planned_bits_cum.back();
    for (const std::array<double, 2> first_ratios : {std::array{0.57, 0.76}, std::array{1.15, 1.1}}) {
        int64_t spent = 0;
        std::vector<float> shares;
        for (int gop = 0; gop < gop_count; ++gop) {
            const int64_t planned = plan.planned_bits_cum[gop] - (gop > 0 ? plan.planned_bits_cum[gop - 1] : 0);
            const double share = gop < 2 ? first_ratios[gop] : share_answering_drift(plan, gop, spent);
            if (gop >= 2) shares.push_back(static_cast<float>(share));
            spent += std::llround(planned * share);
        }
        const auto [fewest, most] = std::ranges::minmax(shares);
        EXPECT_NEAR(fewest, most, 1e-4f) << first_ratios[0];
        EXPECT_NEAR(spent, plan.planned_bits_total, 1e-5 * plan.planned_bits_total) << first_ratios[0];
    }
    // The last GOP, planned at 3,000,000 bits, answers all that is left, but takes no more than a quarter over its
    // plan nor less than a fifth under.
    const int64_t before_last = plan.planned_bits_cum[gop_count - 2];
    EXPECT_FLOAT_EQ(share_answering_drift(plan, gop_count - 1, before_last - 2'000'000), 1.25f);
    EXPECT_FLOAT_EQ(share_answering_drift(plan, gop_count - 1, before_last + 2'000'000), 0.8f);
    EXPECT_NEAR(share_answering_drift(plan, gop_count - 1, before_last - 100'000), 1.0333f, 1e-4f);
}

// The base at which a GOP was coded, its types taking shares 0.2 / 0.35 / 0.45 of its bits, which fall as the step:
// raised by the rate guard, all its steps by one factor, the base by it too; moved from its ratios to one step, or from
// one step to its types at two, the base at which the steered quantisers cost what the coded ones do, not the base
// moved as its I picture (2.37 and 0.86).
TEST(SecondPassSteering, AGopCodedAtOtherStepsThanSteeredWasCodedAtTheBaseOfTheirCost) {
    BitPlan plan;
    plan.gop_steepness = {1};
    plan.gop_type_shares = {{0.2f, 0.35f, 0.45f}};
    const struct {
        float base;
        PictureQuants steered, coded;
        float coded_base;
    } cases[] = {{2, {2, 2.1f, 3}, {3, 3.15f, 4.5f}, 3},
                 {1.46f, {1, 2, 2.15f}, {1.625f, 1.625f, 1.625f}, 1.386f},
                 {1.37f, {1.6f, 1.6f, 1.6f}, {1, 2, 2}, 1.427f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(coded_base(plan, 0, c.base, c.steered, c.coded), c.coded_base, 2e-3f) << c.coded_base;
    }
}

}  // namespace
}  // namespace movra
