#include "encoder/rate/bit_plan.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numeric>
#include <random>
#include <span>

#include "encoder/base/numbers.h"
#include "encoder/base/quantiser_scale.h"
#include "encoder/rate/average_bitrate.h"
#include "tests/encoder/rate/rate_fixtures.h"

namespace movra {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

GopSize gop_of(int frames, int bits, int luma = 100, float zone_factor = 1) {
    return {frames, bits, zone_factor, 1, int64_t{luma} * frames * pal.luma_size};
}

BitPlan plan_for(const EncSettings& settings, const std::vector<GopSize>& gops) {
    return plan_bits(settings, {{}, gops}, [](int) {});
}

std::vector<int64_t> targets_of(const BitPlan& plan) {
    std::vector<int64_t> targets;
    std::adjacent_difference(plan.planned_bits_cum.begin(), plan.planned_bits_cum.end(), std::back_inserter(targets));
    return targets;
}

// The plan made the slow way, every iteration by itself and with all rates, for GOPs that are not black.
std::vector<int64_t> plain_targets(const EncSettings& settings, const std::vector<GopSize>& gops) {
    const RateLimits limits = vbr_rate_limits(settings.bitrate, settings.max_bitrate, settings.bias);
    const auto per_second = [&](size_t gop) { return settings.frame_rate / gops[gop].gop_frame_count; };
    std::vector<int64_t> targets, rates(gops.size());
    std::vector<bool> fixed(gops.size());
    int way = 0;
    const auto measure = [&] {
        long double bits = 0, frames = 0;
        for (size_t gop = 0; gop < gops.size(); ++gop) {
            rates[gop] = nint(targets[gop] * per_second(gop));
            bits += targets[gop];
            frames += gops[gop].gop_frame_count;
        }
        way = std::clamp(settings.bitrate - nint(bits * settings.frame_rate / frames), -1, 1);
    };
    const auto stage = [&](float up, float down, bool to_upper_limit) {
        for (int first_way = way, count = 0; way != 0 && way == first_way && count < 10'000; ++count, measure()) {
            for (size_t gop = 0; gop < gops.size(); ++gop) {
                const bool may_rise = !to_upper_limit || rates[gop] * up < limits.vbr_upper_limit;
                if (fixed[gop] || !(way > 0 ? may_rise : rates[gop] > limits.vbr_lower_limit)) continue;
                targets[gop] = nint(targets[gop] * (way > 0 ? up : down));
            }
        }
    };

    for (const GopSize& gop : gops) targets.push_back(gop.gop_pass1_bits);
    measure();
    for (size_t gop = 0; gop < gops.size(); ++gop) targets[gop] = truncated(targets[gop] * gops[gop].gop_zone_factor);
    stage(1.01f, 0.99f, false);
    stage(1.001f, 0.999f, false);
    for (size_t gop = 0; gop < gops.size(); ++gop) {
        const int64_t cap = nint(limits.vbr_upper_limit / per_second(gop));
        fixed[gop] = targets[gop] > cap;
        targets[gop] = std::min(targets[gop], cap);
    }
    measure();
    stage(1.0001f, 0.9999f, true);
    for (int stride = 1, passes = 0; stride < 1000 && way != 0; ++stride) {
        for (const int first_way = way; way == first_way && passes <= 100'000; ++passes, measure()) {
            for (size_t gop = 0; gop < gops.size(); gop += stride) targets[gop] += fixed[gop] ? 0 : way;
        }
    }
    return targets;
}

TEST(BitPlan, RateLimitsFollowAverageMaximumAndBias) {
    EXPECT_THAT(vbr_rate_limits(5'000'000, 8'000'000, 0), FieldsAre(4'034'780, 8'000'000));
    EXPECT_THAT(vbr_rate_limits(5'000'000, 8'000'000, 50), FieldsAre(4'517'390, 6'500'000));
    EXPECT_THAT(vbr_rate_limits(5'000'000, 8'000'000, 100), FieldsAre(5'000'000, 5'000'000));
    EXPECT_THAT(vbr_rate_limits(5'000'000, 6'000'000, 0), FieldsAre(5'000'000, 5'550'000));
    EXPECT_THAT(vbr_rate_limits(2'000'000, 9'800'000, 0), FieldsAre(1'187'101, 4'800'000));
    EXPECT_THAT(vbr_rate_limits(6'000'000, 6'000'000, 0), FieldsAre(6'000'000, 6'000'000));
}

TEST(BitPlan, QuantiserModelHasThreeBranches) {
    const std::pair<float, float> cases[] = {{0.01f, 31},  {0.1999f, 16.3098f}, {0.2f, 16.0812f},   {0.5f, 8.0373f},
                                             {1, 4.0465f}, {1.5f, 2.3868f},     {1.5001f, 2.4999f}, {9, 1}};
    for (const auto& [ratio, quantiser] : cases) EXPECT_NEAR(quant_from_bits(ratio), quantiser, 1e-4) << ratio;
}

TEST(BitPlan, EqualsThePlanMadeStepByStep) {
    std::mt19937 random(1);
    for (int round = 0; round < 40; ++round) {
        EncSettings settings = pal_settings(1'000'000 + random() % 7'000'000, 8'000'000);
        settings.frame_rate = frame_rate_table[1 + round % 4];
        settings.bias = round % 3 * 45;
        std::vector<GopSize> gops(1 + random() % 30);
        for (GopSize& gop : gops) {
            const int frames = 1 + random() % longest_gop,
                      bits_per_frame = 2000 + random() % (random() % 4 ? 200'000 : 900'000);
            gop = gop_of(frames, frames * bits_per_frame, 100, random() % 4 ? 1 : 0.3f + random() % 3);
        }
        ASSERT_EQ(targets_of(plan_for(settings, gops)), plain_targets(settings, gops)) << round;
    }
}

TEST(BitPlan, ReachesTheAverageAndLeavesTheBlackestGopsAlone) {
    std::vector<int> percentages;
    const FirstPassSizes sizes = {{}, {gop_of(25, 100'000, 16, 2), gop_of(25, 2'900'000, 17), gop_of(25, 2'900'000)}};
    const BitPlan plan =
        plan_bits(pal_settings(2'000'000, 8'000'000), sizes, [&](int percent) { percentages.push_back(percent); });
    const auto unchanged = testing::AllOf(testing::Ge(2'899'999), testing::Le(2'900'001));
    EXPECT_EQ(plan.average_bitrate, 2'000'000);
    EXPECT_THAT(targets_of(plan), ElementsAre(200'000, unchanged, unchanged));
    EXPECT_EQ(plan.planned_bits_total, plan.planned_bits_cum.back());
    EXPECT_THAT(plan.gop_planned_quant, testing::Pointwise(testing::FloatNear(1e-4), {2.2856f, 4.0465f, 4.0465f}));
    EXPECT_THAT(percentages, ElementsAre(25, 50, 75));
}

TEST(BitPlan, TargetsStaySoundWhenTheAverageIsOutOfReach) {
    std::vector<GopSize> gops(2000, gop_of(25, 50'000, 16));
    gops[0] = gop_of(1, 50'000);
    const BitPlan starved = plan_for(pal_settings(4'000'000, 8'000'000), gops);
    EXPECT_EQ(starved.planned_bits_cum[0], 320'000) << "the maximum bitrate";
    EXPECT_EQ(starved.average_bitrate, 50'159);

    const BitPlan swamped =
        plan_for(pal_settings(1'000'000, 8'000'000), {gop_of(1, 50'000), gop_of(25, 2'000'000, 16)});
    EXPECT_THAT(targets_of(swamped), ElementsAre(1, 2'000'000));
}

GopSize probed(GopSize gop, int probe_bits) {
    gop.gop_probe_bits = probe_bits;
    return gop;
}

// Clean GOPs, whose bits halve as the step doubles, and grain, whose bits fall with its third power.
TEST(BitPlan, GrainIsPlannedAtTheQuantiserOfTheRest) {
    std::vector<GopSize> gops, unprobed;
    for (int gop = 0; gop < 20; ++gop) {
        gops.push_back(gop % 2 ? probed(gop_of(12, 8'000'000), 889'000) : probed(gop_of(12, 3'000'000), 1'500'000));
        unprobed.push_back(gop_of(12, gops.back().gop_pass1_bits));
    }
    const EncSettings settings = pal_settings(4'000'000, 8'000'000, 240);
    const BitPlan plan = plan_for(settings, gops), by_model = plan_for(settings, unprobed);
    EXPECT_EQ(plan.average_bitrate, 4'000'000);
    for (int gop = 0; gop < 20; gop += 2) {
        EXPECT_FALSE(plan.gop_own_curve[gop]);
        EXPECT_TRUE(plan.gop_own_curve[gop + 1]);
        EXPECT_NEAR(plan.gop_planned_quant[gop + 1] / plan.gop_planned_quant[gop], 1, 0.03) << gop;
        EXPECT_GT(by_model.gop_planned_quant[gop + 1] / by_model.gop_planned_quant[gop], 1.2) << gop;
        EXPECT_LT(targets_of(plan)[gop + 1], 0.8 * targets_of(by_model)[gop + 1]) << gop;
        EXPECT_NEAR(plan.gop_steepness[gop + 1], 3.17, 0.01);
    }
}

struct GopKind {
    int pass1_bits, probe_bits;
    bool at_one_step;
};

// Fifteen GOPs of 12 pictures (I, then B B P in turn), of the three kinds in turn, each probed at that base.
FirstPassSizes three_kinds_in_turn(const GopKind (&kinds)[3], float probe_base) {
    FirstPassSizes sizes;
    for (int gop = 0; gop < 15; ++gop) {
        GopSize size = probed(gop_of(12, kinds[gop % 3].pass1_bits), kinds[gop % 3].probe_bits);
        size.gop_probe_base = probe_base;
        sizes.gops.push_back(size);
        sizes.picture_size_log.push_back({50'000, PictureType::i});
        for (int picture = 1; picture < 12; ++picture) {
            sizes.picture_size_log.push_back(picture % 3 ? PictureSize{20'000, PictureType::b}
                                                         : PictureSize{40'000, PictureType::p});
        }
    }
    return sizes;
}

// Clean GOPs and light grain keep the ratios between their pictures. Heavy grain would be lost in B pictures coded
// coarser than their anchors, so it codes all at one step, where it costs what it would have cost in the ratios. The
// probe's step is twice the first pass's, so the bits of these kinds fall with the first, the 1.5th and the third power
// of the step.
TEST(BitPlan, HeavyGrainCodesEveryPictureAtOneStep) {
    constexpr GopKind kinds[] = {
        {3'000'000, 1'500'000, false}, {5'000'000, 1'770'000, false}, {8'000'000, 889'000, true}};
    const FirstPassSizes sizes = three_kinds_in_turn(kinds, probe_base_quantiser);
    const BitPlan plan = plan_bits(pal_settings(4'000'000, 8'000'000, 180), sizes, [](int) {}),
                  without_sizes = plan_for(pal_settings(4'000'000, 8'000'000, 180), sizes.gops);

    const PictureQuants in_ratios = set_picture_quants(6, 5, 20);
    ASSERT_GT(in_ratios.q_b, 7);
    for (int gop = 0; gop < 15; ++gop) {
        EXPECT_EQ(plan.gop_own_curve[gop], gop % 3 > 0) << gop;
        const PictureQuants quants = gop_picture_quants(plan, gop, 6, 5, 20);
        if (!kinds[gop % 3].at_one_step) {
            EXPECT_THAT(quants, FieldsAre(in_ratios.q_i, in_ratios.q_p, in_ratios.q_b)) << gop;
            continue;
        }
        EXPECT_THAT(quants, FieldsAre(quants.q_i, quants.q_i, quants.q_i)) << gop;
        EXPECT_THAT(gop_picture_quants(without_sizes, gop, 6, 5, 20), FieldsAre(6, 6, 6)) << gop;
        double cost_in_ratios = 0, cost_at_one_step = 0;
        for (int picture = 0; picture < 12; ++picture) {
            const PictureSize& size = sizes.picture_size_log[12 * gop + picture];
            cost_in_ratios += size.bytes * std::pow(quantiser_scale(in_ratios[size.type]), -plan.gop_steepness[gop]);
            cost_at_one_step += size.bytes * std::pow(quantiser_scale(quants[size.type]), -plan.gop_steepness[gop]);
        }
        EXPECT_NEAR(cost_at_one_step / cost_in_ratios, 1, 1e-4) << gop;
    }
}

// A probe finer than the first pass codes every picture at one step, and a base on the curve of a GOP probed so is that
// step. The GOPs are those above, their probes half an octave finer than the first pass: clean GOPs, planned by the
// model, keep the ratios at their base, and light grain keeps them at the base where they cost what the one step
// costs. Heavy grain codes all at the one step.
TEST(BitPlan, ABaseOnACurveProbedFinerIsOneStep) {
    constexpr GopKind kinds[] = {
        {3'000'000, 4'243'000, false}, {5'000'000, 8'409'000, false}, {8'000'000, 22'627'000, true}};
    const FirstPassSizes sizes = three_kinds_in_turn(kinds, scaled_quantiser(4, std::sqrt(0.5f)));
    const BitPlan plan = plan_bits(pal_settings(4'000'000, 8'000'000, 180), sizes, [](int) {});

    const PictureQuants in_ratios = set_picture_quants(6, 5, 20);
    for (int gop = 0; gop < 15; ++gop) {
        EXPECT_EQ(plan.gop_own_curve[gop], gop % 3 > 0) << gop;
        const PictureQuants quants = gop_picture_quants(plan, gop, 6, 5, 20);
        if (!plan.gop_own_curve[gop]) {
            EXPECT_THAT(quants, FieldsAre(in_ratios.q_i, in_ratios.q_p, in_ratios.q_b)) << gop;
            continue;
        }
        if (kinds[gop % 3].at_one_step) {
            EXPECT_THAT(quants, FieldsAre(6, 6, 6)) << gop;
            continue;
        }
        EXPECT_NEAR(quants.q_b / quants.q_i, in_ratios.q_b / in_ratios.q_i, 1e-4) << gop;
        EXPECT_LT(quants.q_i, 5.9f) << gop;  // the B pictures, coarser in the ratios, leave the anchors bits
        double cost_in_ratios = 0, cost_at_one_step = 0;
        for (int picture = 0; picture < 12; ++picture) {
            const PictureSize& size = sizes.picture_size_log[12 * gop + picture];
            cost_in_ratios += size.bytes * std::pow(quantiser_scale(quants[size.type]), -plan.gop_steepness[gop]);
            cost_at_one_step += size.bytes * std::pow(quantiser_scale(6), -plan.gop_steepness[gop]);
        }
        EXPECT_NEAR(cost_in_ratios / cost_at_one_step, 1, 1e-4) << gop;
    }
}

// Between codes 1 and 2 the step doubles, and a fraction would split a picture's rows between the two. Where the
// anchors lie nearer code 2 and the B pictures beyond it, the picture types take whole codes, the finer one in the
// order in which they serve as references, at the cost nearest to that of the ratios: worked by hand for shares of 15,
// 37 and 48 % and bits that fall as the step. Nearer code 1, or with every type below code 2, a GOP with a curve
// through its probe there codes all pictures at the one step that costs what the ratios do, for the matrices to give;
// one planned by the model takes whole codes there too, worked by hand alike: it has only the model for their costs.
TEST(BitPlan, BelowCodeTwoThePicturesTakeWholeCodesOrOneStep) {
    BitPlan plan;
    plan.gop_steepness = {1};
    plan.gop_type_shares = {{0.15f, 0.37f, 0.48f}};
    const PictureQuants at_1_6 = set_picture_quants(1.6f, 5, 20), at_2_5 = set_picture_quants(2.5f, 5, 20);
    ASSERT_GT(at_1_6.q_b, 2);
    const std::pair<float, PictureQuants> whole_cases[] = {{1.6f, {1, 2, at_1_6.q_b}}, {2.5f, at_2_5}};
    for (const bool curve : {false, true}) {
        plan.gop_curve_below_two = {curve};
        for (const auto& [base, whole] : whole_cases) {
            EXPECT_THAT(gop_picture_quants(plan, 0, base, 5, 20), FieldsAre(whole.q_i, whole.q_p, whole.q_b))
                << base << curve;
        }
    }
    // By base and GOP ratio index: every type below code 2; the anchors nearer code 1 and the B pictures beyond 2.
    ASSERT_LT(set_picture_quants(1.5f, 5, 20).q_b, 2);
    const float b_beyond_two = set_picture_quants(1.4f, 5, 1).q_b;
    ASSERT_GT(b_beyond_two, 2);
    const struct {
        float base;
        int ratio_index;
        PictureQuants by_model;
    } cases[] = {{1.5f, 20, {1, 2, 2}}, {1.4f, 1, {1, 2, b_beyond_two}}, {1.f, 20, {1, 1, 1}}};
    for (const auto& [base, ratio_index, by_model] : cases) {
        plan.gop_curve_below_two = {false};
        EXPECT_THAT(gop_picture_quants(plan, 0, base, 5, ratio_index),
                    FieldsAre(by_model.q_i, by_model.q_p, by_model.q_b))
            << base;
        plan.gop_curve_below_two = {true};
        const PictureQuants one_step = gop_picture_quants(plan, 0, base, 5, ratio_index);
        EXPECT_THAT(one_step, FieldsAre(one_step.q_i, one_step.q_i, one_step.q_i)) << base;
        EXPECT_NEAR(relative_cost(one_step, 1, 1, plan.gop_type_shares[0]) /
                        relative_cost(set_picture_quants(base, 5, ratio_index), 1, 1, plan.gop_type_shares[0]),
                    1, 1e-4)
            << base;
    }
    plan.gop_type_shares = {};
    EXPECT_THAT(gop_picture_quants(plan, 0, 1.6f, 5, 20), FieldsAre(at_1_6.q_i, at_1_6.q_p, at_1_6.q_b));
}

TEST(BitPlan, GrainAndCleanGopsReachEveryAverage) {
    std::vector<GopSize> gops;
    for (int gop = 0; gop < 30; ++gop) {
        gops.push_back(gop % 3 ? probed(gop_of(12, 1'000'000 + 10'000 * gop), 500'000 + 5'000 * gop)
                               : probed(gop_of(12, 9'000'000), 1'000'000));
    }
    for (int bitrate = 1'000'000; bitrate <= 7'000'000; bitrate += 250'000) {
        const BitPlan plan = plan_for(pal_settings(bitrate, 9'000'000, 360), gops);
        EXPECT_EQ(plan.average_bitrate, bitrate);
        EXPECT_TRUE(plan.gop_own_curve[0]) << bitrate;
    }
}

TEST(BitPlan, StaysAsItWasWhereTheModelHolds) {
    std::vector<GopSize> gops, unprobed;
    for (int bits : {900'000, 3'000'000, 1'800'000, 6'000'000, 2'400'000}) {
        gops.push_back(probed(gop_of(12, bits), bits / 2));
        unprobed.push_back(gop_of(12, bits));
    }
    for (const int bitrate : {2'000'000, 4'000'000, 6'000'000}) {
        const EncSettings settings = pal_settings(bitrate, 8'000'000, 60);
        const BitPlan plan = plan_for(settings, gops), by_model = plan_for(settings, unprobed);
        EXPECT_EQ(plan.planned_bits_cum, by_model.planned_bits_cum);
        EXPECT_EQ(plan.gop_planned_quant, by_model.gop_planned_quant);
        EXPECT_THAT(plan.gop_steepness, testing::Each(1));
    }
}

// A pass over GOPs of 10,000 bits at quantiser 10, with pictures of one macroblock.
struct SecondPass {
    SecondPass() {
        for (int gop = 0; gop < 300; ++gop) {
            plan.planned_bits_cum.push_back(plan.planned_bits_total += 10'000);
            plan.gop_planned_quant.push_back(10);
        }
        EXPECT_EQ(adjust_average_bitrate(control, plan, 0, 0, 5000, 1).base, 10);
    }

    AverageAdjustment next_gop(int overspent_bits, int frames_left = 5000) {
        const int64_t spent_bits = plan.planned_bits_cum[gop] + overspent_bits;
        return adjust_average_bitrate(control, plan, ++gop, spent_bits, frames_left, 1);
    }

    BitPlan plan;
    AverageBitrateControl control;
    int gop = 0;
};

TEST(AverageBitrate, TheLadderTightensTowardsTheEnd) {
    const struct {
        int overspent_bits, frames_left;
        float base;
    } cases[] = {{100, 3000, 10.3f}, {100, 2999, 10.4f}, {100, 1499, 10.5f},
                 {-16, 1500, 10},    {-16, 1000, 9.9f},  {-1025, 5000, 8}};
    for (const auto& [overspent_bits, frames_left, base] : cases) {
        EXPECT_FLOAT_EQ(SecondPass().next_gop(overspent_bits, frames_left).base, base);
    }
}

TEST(AverageBitrate, ASteepGopMovesItsStepByTheRootOfTheCorrection) {
    SecondPass pass;
    pass.plan.one_base_quantiser = true;
    pass.plan.gop_steepness.assign(300, 1);
    pass.plan.gop_steepness[1] = 2;
    EXPECT_FLOAT_EQ(pass.next_gop(600, 3000).base, 10 * std::sqrt(1.03f)) << "six GOPs answer the drift";
    EXPECT_FLOAT_EQ(pass.next_gop(0, 3000).base, 10 * (1 + 0.03f / 40) * (1 + 0.03f / 10)) << "the rings hold 1.03";
}

// Where the plan sets one base quantiser, the GOPs move together.
TEST(AverageBitrate, EarlierCorrectionsLingerAtOneBaseQuantiser) {
    for (const auto& [frames_left, short_mean] : {std::pair(1000, 1.02), {800, 1.025}, {500, 6.2 / 6}, {499, 1.04}}) {
        SecondPass pass;
        pass.plan.one_base_quantiser = true;
        pass.next_gop(6 * 2000, frames_left);
        EXPECT_NEAR(pass.next_gop(0, frames_left).base, 10 * 1.005 * short_mean, 1e-4);
    }
    SecondPass pass;
    pass.plan.one_base_quantiser = true;
    for (int gop = 0; gop < 40; ++gop) pass.next_gop(6 * 2000);
    EXPECT_NEAR(pass.next_gop(6 * 2000).base, 16.128, 1e-4);
}

// At one base quantiser the drift is answered over six GOPs, and over half of those left towards the end; a GOP with a
// target answers it alone.
TEST(AverageBitrate, AtOneBaseQuantiserTheGopsToComeAnswerTheDrift) {
    const struct {
        bool one_base_quantiser;
        int gops_before, overspent_bits;
        float base;
    } cases[] = {{false, 0, 100, 10.3f},  {true, 0, 100, 10},      {true, 0, 600, 10.3f},
                 {true, 289, 340, 10.3f}, {true, 297, 100, 10.3f}, {true, 298, 100, 10.3f}};
    for (const auto& [one_base_quantiser, gops_before, overspent_bits, base] : cases) {
        SecondPass pass;
        pass.plan.one_base_quantiser = one_base_quantiser;
        pass.gop = gops_before;
        EXPECT_FLOAT_EQ(pass.next_gop(overspent_bits, 3000).base, base) << one_base_quantiser << " " << gops_before;
    }
}

// A source whose bits fall with the third power of the step where the plan expects the first, as noise falling into
// the dead zone does, meets its plan at a base of 10.5. Answered by the next GOP in full, the drift swung the GOPs
// between 9.9 and 12.5 for as long as the pass went on.
TEST(AverageBitrate, AtOneBaseQuantiserASteepSourceSettles) {
    SecondPass pass;
    pass.plan.one_base_quantiser = true;
    float base = 10;
    int64_t overspent_bits = 0;
    std::vector<float> bases;
    for (int gop = 1; gop < 100; ++gop) {
        overspent_bits += static_cast<int64_t>(10'000 * std::pow(10.5 / base, 3)) - 10'000;
        base = pass.next_gop(static_cast<int>(overspent_bits)).base;
        bases.push_back(base);
    }
    for (size_t gop = 60; gop < bases.size(); ++gop) EXPECT_NEAR(bases[gop], 10.5f, 0.03f * 10.5f) << gop;
}

// Where it gives each GOP a target, a lasting error is the model error's, and an answer holds for its own GOP only.
TEST(AverageBitrate, EachTargetAnswersOnlyTheDriftBeforeIt) {
    for (const int frames_left : {5000, 1000, 499}) {
        SecondPass pass;
        pass.next_gop(2000, frames_left);
        EXPECT_FLOAT_EQ(pass.next_gop(0, frames_left).base, 10) << frames_left;
    }
    SecondPass pass;
    for (int gop = 0; gop < 40; ++gop) pass.next_gop(2000);
    EXPECT_FLOAT_EQ(pass.next_gop(2000).base, 12);
    EXPECT_FLOAT_EQ(pass.next_gop(-2000).base, 8);
}

TEST(AverageBitrate, BitsThatStayUnspentAreGivenUp) {
    SecondPass pass;
    for (int gop = 1; gop < 120; ++gop) ASSERT_EQ(pass.next_gop(-2000).replan_percent, std::nullopt) << gop;
    EXPECT_THAT(pass.next_gop(-590'000).replan_percent, testing::Optional(-25));
    EXPECT_THAT(std::span(pass.plan.planned_bits_cum).subspan(120, 2), ElementsAre(1'210'000, 620'000));
    EXPECT_EQ(pass.next_gop(-590'000).replan_percent, std::nullopt);
}

}  // namespace
}  // namespace movra
