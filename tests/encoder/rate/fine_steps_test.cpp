#include "encoder/rate/fine_steps.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

using ::testing::Each;
using ::testing::FieldsAre;

constexpr FineStepBudget roomy = {.planned_bits = 1'000'000, .most_bits = 4'000'000, .exponent = 1};

// The quantiser whose step is so many sixteenths of code 1's.
float at_sixteenths(float sixteenths) { return scaled_quantiser(1, sixteenths / unscaled_matrices); }

// A GOP lands on a step that can be coded, as code 1 of its scaled matrices, or on code 1 or 2 as they are; its other
// types keep their ratio to the finest. With nothing owed the step nearer in bits is taken: 18 lies nearer 16 than 22
// does, 19 nearer 22. Beyond 26, a GOP at one step takes code 2 with its matrices at 14 or 15 sixteenths, or as they
// are: 27 lies nearer 28 than 26, 29.5 nearer 30, 31 nearer 32; one in its ratios only 26 or code 2, and 27.5 lies
// nearer 26.
TEST(FineSteps, AGopFinerThanCodeTwoTakesAStepThatCanBeCoded) {
    const struct {
        float planned_sixteenths, b_ratio;
        int matrix_sixteenths;
        float coded_i;
    } cases[] = {{16, 1.25f, 16, 1}, {18, 1.25f, 16, 1},    {19, 1.25f, 22, 1}, {22.4f, 1.25f, 22, 1},
                 {24, 1.25f, 24, 1}, {25.2f, 1.25f, 25, 1}, {27, 1, 14, 2},     {29.5f, 1, 15, 2},
                 {31, 1, 16, 2},     {27.5f, 1.15f, 26, 1}};
    for (const auto& c : cases) {
        const float planned_i = at_sixteenths(c.planned_sixteenths);
        const PictureQuants planned = {planned_i, planned_i, scaled_quantiser(planned_i, c.b_ratio)};
        ASSERT_LT(planned.q_b, 2);
        const FineSteps fine = fine_steps(planned, roomy, 0);
        EXPECT_EQ(fine.matrix_sixteenths.i, c.matrix_sixteenths) << c.planned_sixteenths;
        const float coded_i = coded_quantiser(fine.quants.q_i, fine.matrix_sixteenths.i);
        EXPECT_NEAR(coded_i, c.coded_i, 1e-4f) << c.planned_sixteenths;
        EXPECT_NEAR(step_of_coded(coded_i, fine.matrix_sixteenths.i), fine.quants.q_i, 1e-4f);
        EXPECT_NEAR(quantiser_scale(fine.quants.q_b) / quantiser_scale(fine.quants.q_i), c.b_ratio, 1e-4f);
    }
}

// From code 2 on, a GOP at one step between two codes codes at the finer one with its matrices scaled, at every
// sixteenth short of the coarser code's step: with nothing owed the step nearer in bits. By the step planned, in the
// scale's units: 3.3 lies between 3 3/16 and 3 6/16, nearer the latter; 8.6 between 8 8/16 and code 9's 10; 9.6
// between 9 8/16 and 10; 11 between code 9's 10 10/16 and 11 4/16, 11.98 between its 11 14/16 and code 10's 12; 23.5
// between code 15's 23 6/16 and code 16's 24.
TEST(FineSteps, AGopAtOneStepBetweenCoarserCodesTakesAStepThatCanBeCoded) {
    const struct {
        float planned_step;
        int matrix_sixteenths;
        float coded;
    } cases[] = {{3.3f, 18, 3}, {8.6f, 17, 8}, {9.6f, 19, 8}, {11, 18, 9}, {23.5f, 17, 15}, {11.98f, 16, 10}};
    for (const auto& c : cases) {
        const float planned_quantiser = scaled_quantiser(1, c.planned_step);
        const FineSteps fine = fine_steps(constant_quants(planned_quantiser, 1, 1), roomy, 0);
        EXPECT_EQ(fine.matrix_sixteenths.i, c.matrix_sixteenths) << c.planned_step;
        EXPECT_THAT(fine.quants, FieldsAre(fine.quants.q_i, fine.quants.q_i, fine.quants.q_i));
        EXPECT_NEAR(coded_quantiser(fine.quants.q_i, fine.matrix_sixteenths.i), c.coded, 1e-3f) << c.planned_step;
    }
}

// Where any type codes at code 2 or coarser while another lies below, where the I picture does, where a GOP in its
// ratios has its finest type below code 3, where a coarser GOP lies at whole codes, in its ratios or not, nothing
// moves.
TEST(FineSteps, AGopThatCannotCodeAtOneStepBetweenKeepsItsQuantisers) {
    for (const PictureQuants planned :
         {PictureQuants{1.5f, 1.5f, 2.1f}, PictureQuants{2, 2, 2}, PictureQuants{1, 2, 3},
          PictureQuants{2.6f, 2.6f, 3.8f}, PictureQuants{3, 3, 4}, PictureQuants{5, 5, 5}}) {
        const FineSteps fine = fine_steps(planned, roomy, -1'000'000);
        EXPECT_EQ(fine.matrix_sixteenths.i, unscaled_matrices);
        EXPECT_THAT(fine.quants, FieldsAre(planned.q_i, planned.q_p, planned.q_b));
        EXPECT_EQ(fine_step_extra_bits(planned, {1, 1, 1}, roomy), 0);
    }
}

// From code 3 on, a GOP in its ratios moves its finest type as a GOP at one step does, through matrices of its own, and
// the others with it by the same factor, at their fractions over the GOP's matrices. By the codes planned: 3.4 lies
// nearer 3 6/16 in bits; 11.3, at 14.6, nearer code 11's 14 17/16; with the P pictures finest, 3.84 nearer 3 20/16 than
// 3 21/16.
TEST(FineSteps, FromCodeThreeTheFinestTypeOfAGopInItsRatiosTakesItsOwnMatrices) {
    const struct {
        PictureQuants planned;
        MatrixSixteenths matrix_sixteenths;
        PictureType finest;
    } cases[] = {{{3.4f, 3.4f, 4.1f}, {18, 18, 16}, PictureType::i},
                 {{11.3f, 11.3f, 12.4f}, {17, 17, 16}, PictureType::i},
                 {{3.96f, 3.84f, 4.83f}, {16, 20, 16}, PictureType::p}};
    for (const auto& c : cases) {
        const FineSteps fine = fine_steps(c.planned, roomy, 0);
        EXPECT_EQ(fine.matrix_sixteenths, c.matrix_sixteenths) << c.planned.q_i;
        const float coded_finest = coded_quantiser(fine.quants[c.finest], fine.matrix_sixteenths[c.finest]);
        EXPECT_NEAR(coded_finest, std::round(coded_finest), 1e-3f) << c.planned.q_i;
        const float moved = quantiser_scale(fine.quants[c.finest]) / quantiser_scale(c.planned[c.finest]);
        for (PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
            EXPECT_NEAR(quantiser_scale(fine.quants[type]), moved * quantiser_scale(c.planned[type]), 1e-3f)
                << c.planned.q_i;
        }
    }
}

// GOPs planned between two steps take either, so that what they are expected to spend over their plans stays within
// one GOP's difference between the steps: at 20 sixteenths, a quarter of them the dearer 16 (+25 %), the rest 22
// (-9 %).
TEST(FineSteps, GopsPlannedBetweenTwoStepsTakeEitherInProportion) {
    const float planned_i = at_sixteenths(20);
    const PictureQuants planned = {planned_i, planned_i, planned_i};
    float owed_bits = 0;
    int finer = 0;
    for (int gop = 0; gop < 40; ++gop) {
        const FineSteps fine = fine_steps(planned, roomy, owed_bits);
        finer += fine.matrix_sixteenths.i == unscaled_matrices;
        owed_bits += fine_step_extra_bits(planned, fine.quants, roomy);
        EXPECT_LT(std::abs(owed_bits), roomy.planned_bits * (20.f / 16 - 20.f / 22)) << gop;
    }
    EXPECT_NEAR(finer, 40 * (1 - 20.f / 22) / (20.f / 16 - 20.f / 22), 1);
}

// However much is owed, a GOP is not expected to come within a tenth of the maximum bitrate: where code 1 would, its
// rows split between codes 1 and 2 up to there, and what it is expected to spend over its plan is what it was aimed at;
// with room, code 1 (1.25 times the plan).
TEST(FineSteps, NeverNearerTheMaximumThanATenth) {
    const float planned_i = at_sixteenths(20);
    const PictureQuants planned = {planned_i, planned_i, planned_i};
    for (const float most_bits : {1'200'000.f, 1'300'000.f, 1'400'000.f}) {
        const FineStepBudget near_maximum = {.planned_bits = 1'000'000, .most_bits = most_bits, .exponent = 1};
        const FineSteps fine = fine_steps(planned, near_maximum, -10'000'000);
        EXPECT_EQ(fine.matrix_sixteenths.i, unscaled_matrices) << most_bits;
        const float expected_bits = 1'000'000 + fine_step_extra_bits(planned, fine.quants, near_maximum);
        EXPECT_NEAR(expected_bits, std::min(1'250'000.f, 0.9f * most_bits), 10) << most_bits;
    }
}

// The last GOP has none after it to take the other step: it answers what the stream stands over its plan, up to the
// maximum itself, where any other GOP leaves a tenth of it. At 20 sixteenths code 1 is expected to spend 1.25 times
// the plan, 22 sixteenths 0.91 times and code 2 0.625 times. Where code 1 doesn't fit, a GOP takes 22 sixteenths while
// what is owed stays within the 341,000 bits between the two steps; short by more, it splits its rows between codes 1
// and 2, each 0.4 of its rows at code 2 a quarter of a million bits short of code 1. A stream 100,000 bits over keeps
// the coarser step.
TEST(FineSteps, TheLastGopAnswersTheStreamUpToTheMaximum) {
    const float planned_i = at_sixteenths(20);
    const PictureQuants planned = {planned_i, planned_i, planned_i};
    const struct {
        bool last_gop;
        float most_bits, owed_bits;
        int matrix_sixteenths;
        float coded_i;
    } cases[] = {{false, 1'300'000, -400'000, unscaled_matrices, 1 + 0.08f / 0.625f},
                 {false, 1'300'000, -300'000, 22, 1},
                 {true, 1'300'000, -300'000, unscaled_matrices, 1},
                 {true, 1'240'000, -400'000, unscaled_matrices, 1 + 0.01f / 0.625f},
                 {true, 1'240'000, -300'000, 22, 1},
                 {true, 1'300'000, 100'000, 22, 1},
                 {false, 4'000'000, -300'000, unscaled_matrices, 1}};
    for (const auto& c : cases) {
        const FineStepBudget budget = {
            .planned_bits = 1'000'000, .most_bits = c.most_bits, .exponent = 1, .last_gop = c.last_gop};
        const FineSteps fine = fine_steps(planned, budget, c.owed_bits);
        EXPECT_EQ(fine.matrix_sixteenths.i, c.matrix_sixteenths)
            << c.last_gop << " " << c.most_bits << " " << c.owed_bits;
        EXPECT_NEAR(coded_quantiser(fine.quants.q_i, fine.matrix_sixteenths.i), c.coded_i, 1e-4f)
            << c.last_gop << " " << c.most_bits << " " << c.owed_bits;
    }
}

// A GOP with a curve through its probe between codes 1 and 2 goes by it: its bits halve as the step doubles, a million
// at code 1, 727,000 at 22 sixteenths, and the plan's 800,000 at 1.25. Whatever its types were steered to (whole codes
// here), every picture takes one step, and the stream's drift is what is owed: with none, 22 sixteenths (72,700 short,
// against 200,000 over at code 1); 150,000 short, code 1, up to the maximum itself. Where code 1 doesn't fit, the rows
// split with code 2 at the share that spends what is owed, as far as the maximum, if that leaves it nearer to none by
// more than 0.15 of the plan (120,000) than the first scaled step does: 60,000 short, a share of 0.28 at code 2;
// 150,000 short, 0.2, up to the maximum; with none owed, the scaled step.
TEST(FineSteps, AGopOnItsCurveTakesTheStepAtWhichTheCurveSpendsThePlan) {
    const PictureQuants steered = {1, 2, 2.31f};
    const struct {
        float most_bits, owed_bits;
        int matrix_sixteenths;
        float coded;
    } cases[] = {{4'000'000, 0, 22, 1},
                 {1'000'000, -150'000, unscaled_matrices, 1},
                 {900'000, -60'000, unscaled_matrices, 1.28f},
                 {900'000, -150'000, unscaled_matrices, 1.2f},
                 {900'000, 0, 22, 1}};
    for (const auto& c : cases) {
        const FineStepBudget budget = {
            .planned_bits = 800'000, .most_bits = c.most_bits, .exponent = 1, .curve = GopCurve{250'000, 4, 1}};
        ASSERT_TRUE(codes_by_curve(steered, budget));
        const FineSteps fine = fine_steps(steered, budget, c.owed_bits);
        EXPECT_EQ(fine.matrix_sixteenths.i, c.matrix_sixteenths) << c.most_bits << " " << c.owed_bits;
        EXPECT_THAT(fine.quants, FieldsAre(fine.quants.q_i, fine.quants.q_i, fine.quants.q_i));
        EXPECT_NEAR(coded_quantiser(fine.quants.q_i, fine.matrix_sixteenths.i), c.coded, 1e-4f)
            << c.most_bits << " " << c.owed_bits;
        // Split rows spend the two codes' bits in proportion.
        const float step = fine.quants.q_i;
        const float expected = fine.matrix_sixteenths.i == unscaled_matrices && step > 1
                                   ? std::lerp(1'000'000.f, 500'000.f, step - 1)
                                   : 1'000'000 / step;
        EXPECT_NEAR(800'000 + fine_step_extra_bits(steered, fine.quants, budget), expected, 1)
            << c.most_bits << " " << c.owed_bits;
    }
    // Where its curve spends the plan at code 2 or coarser, the GOP keeps what it was steered to.
    const FineStepBudget coarse = {
        .planned_bits = 400'000, .most_bits = 4'000'000, .exponent = 1, .curve = GopCurve{250'000, 4, 1}};
    EXPECT_FALSE(codes_by_curve({2.5f, 2.5f, 3}, coarse));
    EXPECT_THAT(fine_steps({2.5f, 2.5f, 3}, coarse, 0).quants, FieldsAre(2.5f, 2.5f, 3));
}

// The same curve, with the types' shares known (0.2 / 0.3 / 0.5): between code 1 and 22 sixteenths the types take code
// 1 in the order in which they serve as references, the others 22 sixteenths, each on the curve, where that leaves what
// is owed nearer to none than either step or split rows: with none owed, the I picture at code 1 (782,000, 18,000
// short); 60,000 short, I and P (864,000); 200,000 short, code 1 throughout. Where the plan lies within 0.93 of the
// maximum (820,000) the GOP codes as before, at 22 sixteenths: the GOPs after it have no room to make up what the
// types' steps miss.
TEST(FineSteps, AGopOnItsCurveBetweenCodeOneAndTheFirstScaledStepSplitsItsTypes) {
    const PictureQuants steered = {1, 2, 2.31f};
    const struct {
        float most_bits, owed_bits;
        int sixteenths_i, sixteenths_p, sixteenths_b;
    } cases[] = {{4'000'000, 0, 16, 22, 22},
                 {4'000'000, -60'000, 16, 16, 22},
                 {4'000'000, -200'000, 16, 16, 16},
                 {820'000, 0, 22, 22, 22}};
    for (const auto& c : cases) {
        const FineStepBudget budget = {.planned_bits = 800'000,
                                       .most_bits = c.most_bits,
                                       .exponent = 1,
                                       .curve = GopCurve{250'000, 4, 1},
                                       .type_shares = {0.2f, 0.3f, 0.5f}};
        const FineSteps fine = fine_steps(steered, budget, c.owed_bits);
        EXPECT_EQ(fine.matrix_sixteenths, (MatrixSixteenths{c.sixteenths_i, c.sixteenths_p, c.sixteenths_b}))
            << c.most_bits << " " << c.owed_bits;
        float expected = 0;
        for (const PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
            EXPECT_NEAR(coded_quantiser(fine.quants[type], fine.matrix_sixteenths[type]), 1, 1e-4f);
            expected += budget.type_shares[static_cast<int>(type) - 1] * 1'000'000 / fine.quants[type];
        }
        EXPECT_NEAR(800'000 + fine_step_extra_bits(steered, fine.quants, budget), expected, 1)
            << c.most_bits << " " << c.owed_bits;
    }
}

// The same curve: a GOP planned at 600,000 bits lies at 1.67 on it, and takes 26 sixteenths (615,000). Where it answers
// a quarter of its plan for the GOPs before, it aims at 750,000, at 1.33, and takes 22 sixteenths (727,000); but no
// further than 0.9 of the maximum (630,000 of 700,000, at 1.59: 25 sixteenths, 640,000). What it spends over its aim
// is what is owed after it.
TEST(FineSteps, AGopOnItsCurveAimsAtItsShareOfThePlanUpToATenthBelowTheMaximum) {
    const PictureQuants steered = {1, 2, 2.31f};
    const struct {
        float drift_share, most_bits, coded;
    } cases[] = {{1, 4'000'000, 1.625f}, {1.25f, 4'000'000, 1.375f}, {1.25f, 700'000, 1.5625f}};
    for (const auto& c : cases) {
        const FineStepBudget budget = {.planned_bits = 600'000,
                                       .most_bits = c.most_bits,
                                       .exponent = 1,
                                       .curve = GopCurve{250'000, 4, 1},
                                       .drift_share = c.drift_share};
        const FineSteps fine = fine_steps(steered, budget, 0);
        EXPECT_NEAR(coded_quantiser(fine.quants.q_i, fine.matrix_sixteenths.i), 1, 1e-4f) << c.drift_share;
        EXPECT_NEAR(fine.quants.q_i, c.coded, 1e-4f) << c.drift_share << " " << c.most_bits;
        EXPECT_NEAR(aimed_bits(budget) + fine_step_extra_bits(steered, fine.quants, budget), 1'000'000 / c.coded, 1)
            << c.drift_share << " " << c.most_bits;
    }
}

// Whole codes in the GOP's ratios below code 2 hold where the curve, weighted by the types' shares, has them within a
// quarter of the plan and the plan leaves the maximum room: at 1 / 2 / 2.31 with shares 0.2 / 0.33 / 0.47 they spend
// 0.81 of a plan of 700,000 (one step at 1.43), 0.71 of 800,000 (1.25). One step, unknown shares, a plan within 0.93 of
// the maximum, or one that the curve spends beyond 26 sixteenths of code 1, where the one step codes at code 2 with its
// matrices scaled down (580,000 at 1.72, of which the whole codes spend 0.98), go as before. A GOP that holds them
// codes them as they are, and not by its curve.
TEST(FineSteps, WholeCodesHoldWhereTheCurveHasThemNearThePlan) {
    const PictureQuants whole_codes = {1, 2, 2.31f};
    const std::array<float, 3> shares = {0.2f, 0.33f, 0.47f};
    const struct {
        PictureQuants steered;
        float planned_bits, most_bits;
        std::array<float, 3> shares;
        bool holds;
    } cases[] = {
        {whole_codes, 700'000, 4'000'000, shares, true},         {whole_codes, 800'000, 4'000'000, shares, false},
        {whole_codes, 700'000, 740'000, shares, false},          {whole_codes, 700'000, 4'000'000, {}, false},
        {{1.4f, 1.4f, 1.4f}, 700'000, 4'000'000, shares, false}, {whole_codes, 580'000, 4'000'000, shares, false},
        {whole_codes, 400'000, 4'000'000, shares, false}};
    for (const auto& c : cases) {
        FineStepBudget budget = {.planned_bits = c.planned_bits,
                                 .most_bits = c.most_bits,
                                 .exponent = 1,
                                 .curve = GopCurve{250'000, 4, 1},
                                 .type_shares = c.shares};
        EXPECT_EQ(whole_codes_hold(c.steered, budget), c.holds) << c.planned_bits << " " << c.most_bits;
    }
    const FineStepBudget holding = {.planned_bits = 700'000,
                                    .most_bits = 4'000'000,
                                    .exponent = 1,
                                    .curve = GopCurve{250'000, 4, 1},
                                    .type_shares = shares};
    EXPECT_FALSE(codes_by_curve(whole_codes, holding));
    EXPECT_THAT(fine_steps(whole_codes, holding, -300'000).quants, FieldsAre(1, 2, 2.31f));
    EXPECT_EQ(fine_step_extra_bits(whole_codes, whole_codes, holding), 0);
}

// On its curve, the finer step may lie beyond the maximum: the rate guard codes the GOP again there, and the maximum is
// what it spends. At 1.8 (555,600 bits) the steps around are code 2 with its matrices at 14 and 15 sixteenths, which
// would spend 571,400 and 533,300: with room and nothing owed, 14 (15,900 over against 22,200 short). Against 560,000
// at most: 100,000 short, the finer step leaves 95,600 owed against 122,200; 50,000 over, 15 leaves 27,800 against
// 54,400.
TEST(FineSteps, AGopOnItsCurveTakesAFinerStepBeyondTheMaximumAtTheMaximum) {
    const PictureQuants steered = {1.8f, 1.8f, 1.8f};
    const struct {
        float most_bits, owed_bits;
        int matrix_sixteenths;
    } cases[] = {{4'000'000, 0, 14}, {560'000, -100'000, 14}, {560'000, 50'000, 15}};
    for (const auto& c : cases) {
        const FineStepBudget budget = {
            .planned_bits = 555'556, .most_bits = c.most_bits, .exponent = 1, .curve = GopCurve{250'000, 4, 1}};
        const FineSteps fine = fine_steps(steered, budget, c.owed_bits);
        EXPECT_EQ(fine.matrix_sixteenths.i, c.matrix_sixteenths) << c.most_bits << " " << c.owed_bits;
        EXPECT_NEAR(coded_quantiser(fine.quants.q_i, fine.matrix_sixteenths.i), 2, 1e-4f);
    }
}

// Noise at one step below code 2 whose GOPs showed their bits falling with the seventh power there: at 28.9 sixteenths
// of code 1, code 2 with its matrices at 14 sixteenths lies nearer in bits by the plan's exponent (+3 % against -4 %),
// 15 by the steep one (+25 % against -23 %). A GOP with the types in their ratios keeps the plan's exponent.
TEST(FineSteps, NoiseAtOneStepGoesByTheExponentItsGopsShowed) {
    const float planned_i = at_sixteenths(28.9f);
    FineStepBudget steep = roomy;
    measure_noise_step(steep.noise_costs, constant_quants(at_sixteenths(32), 1, 1), 100'000, 100'000);
    measure_noise_step(steep.noise_costs, constant_quants(at_sixteenths(28), 1, 1),
                       std::llround(100'000 * std::pow(32 / 28.f, 7.f)), 100'000);
    EXPECT_EQ(fine_steps(constant_quants(planned_i, 1, 1), roomy, 0).matrix_sixteenths.i, 14);
    EXPECT_EQ(fine_steps(constant_quants(planned_i, 1, 1), steep, 0).matrix_sixteenths.i, 15);
    const FineSteps coded = fine_steps(constant_quants(planned_i, 1, 1), steep, 0);
    EXPECT_NEAR(fine_step_extra_bits(constant_quants(planned_i, 1, 1), coded.quants, steep),
                roomy.planned_bits * (std::pow(28.9f / 30, 7.f) - 1), 1);
}

// Noise whose GOPs spent 4.0, 4.9 and 8.1 times their first pass's bits at 16, 15 and 14 sixteenths of code 2, as the
// panned still's did: a GOP steered between 14 and 15, with 500,000 bits in the first pass, a plan of 2,700,000 and
// 480,000 owed. By the slope through them, 5.3, 14 lies nearer in bits (+541,000 against -453,000); by what they spent,
// 15 does (-250,000 against +1,350,000), and a GOP coded there counts that. Without a GOP at 15, or raised from it by
// the rate guard, 15 goes by the slope.
TEST(FineSteps, NoiseAtOneStepGoesByWhatItsGopsSpentAtTheTwoStepsAroundIt) {
    const auto gop_at = [](float sixteenths, float times_first_pass) {
        return std::pair{constant_quants(at_sixteenths(sixteenths), 1, 1), std::llround(100'000 * times_first_pass)};
    };
    const std::pair<PictureQuants, int64_t> at_16 = gop_at(32, 4), at_15 = gop_at(30, 4.9f), at_14 = gop_at(28, 8.1f);
    const auto budget_after = [](std::initializer_list<std::pair<PictureQuants, int64_t>> gops) {
        FineStepBudget budget = {.planned_bits = 2'700'000, .most_bits = 4'800'000, .exponent = 1};
        budget.first_pass_bits = 500'000;
        for (const auto& [quants, bits] : gops) measure_noise_step(budget.noise_costs, quants, bits, 100'000);
        return budget;
    };
    const PictureQuants steered = constant_quants(at_sixteenths(28.98f), 1, 1);

    const FineStepBudget measured = budget_after({at_16, at_15, at_14});
    ASSERT_NEAR(noise_exponent(measured.noise_costs), 5.31f, 0.01f);
    const FineSteps fine = fine_steps(steered, measured, -480'000);
    EXPECT_EQ(fine.matrix_sixteenths.i, 15);
    EXPECT_NEAR(fine_step_extra_bits(steered, fine.quants, measured), -250'000, 1);
    const PictureQuants raised = constant_quants(scaled_quantiser(fine.quants.q_i, 1.05f), 1, 1);
    EXPECT_NEAR(fine_step_extra_bits(steered, raised, measured),
                measured.planned_bits * (std::pow(28.98f / 31.5f, noise_exponent(measured.noise_costs)) - 1), 30);

    EXPECT_EQ(fine_steps(steered, budget_after({at_16, at_14}), -480'000).matrix_sixteenths.i, 14);
}

// The same noise, a GOP steered at 27.7 sixteenths of code 1, between 26 (never coded) and code 2 at 14: with 2,500,000
// planned, 26 would spend +1,000,000 by the slope and 14 +1,550,000 by what its GOP spent, where the slope had it at
// -140,000 and the GOP took it. 15, coarser than both, spends -50,000 and is taken, and counted so. Owed 1,500,000,
// 14 makes it up; 16 at -500,000 answers 500,000 over.
TEST(FineSteps, NoiseAtOneStepTakesACoarserStepItsGopsSpentThePlanAt) {
    FineStepBudget budget = {.planned_bits = 2'500'000, .most_bits = 4'800'000, .exponent = 1};
    budget.first_pass_bits = 500'000;
    for (const auto& [sixteenths, times_first_pass] : {std::pair{32.f, 4.f}, {30.f, 4.9f}, {28.f, 8.1f}}) {
        measure_noise_step(budget.noise_costs, constant_quants(at_sixteenths(sixteenths), 1, 1),
                           std::llround(100'000 * times_first_pass), 100'000);
    }
    const PictureQuants steered = constant_quants(at_sixteenths(27.7f), 1, 1);
    const FineSteps fine = fine_steps(steered, budget, 0);
    EXPECT_EQ(fine.matrix_sixteenths.i, 15);
    EXPECT_NEAR(fine.quants.q_i, at_sixteenths(30), 1e-4f);
    EXPECT_NEAR(fine_step_extra_bits(steered, fine.quants, budget), -50'000, 1);
    EXPECT_EQ(fine_steps(steered, budget, -1'500'000).matrix_sixteenths.i, 14);
    const FineSteps over = fine_steps(steered, budget, 500'000);
    EXPECT_EQ(over.matrix_sixteenths.i, unscaled_matrices);
    EXPECT_NEAR(over.quants.q_i, 2, 1e-4f);
}

// The exponent is the slope of the bits over the step, each GOP's bits over its first pass's, through the GOPs at one
// step up to code 2; none until they lie at two steps, and GOPs in their ratios or coarser than code 2 don't count.
TEST(FineSteps, NoiseStepCostsGiveTheSlopeThroughTheGopsCoded) {
    const auto coded_at = [](float sixteenths) { return constant_quants(at_sixteenths(sixteenths), 1, 1); };
    const auto bits_at_step = [](float sixteenths, int first_pass_bits) {
        return std::llround(first_pass_bits * std::pow(32 / sixteenths, 5.f));
    };
    NoiseStepCosts costs;
    measure_noise_step(costs, coded_at(28), bits_at_step(28, 200'000), 200'000);
    measure_noise_step(costs, coded_at(28), bits_at_step(28, 300'000), 300'000);
    EXPECT_EQ(noise_exponent(costs), 0);
    measure_noise_step(costs, {at_sixteenths(30), at_sixteenths(30), at_sixteenths(36)}, 1, 100'000);
    measure_noise_step(costs, constant_quants(3, 1, 1), 1, 100'000);
    EXPECT_EQ(noise_exponent(costs), 0);
    measure_noise_step(costs, coded_at(30), bits_at_step(30, 250'000), 250'000);
    measure_noise_step(costs, coded_at(32), bits_at_step(32, 150'000), 150'000);
    EXPECT_NEAR(noise_exponent(costs), 5, 1e-3f);
}

// The flat non-intra matrix scales exactly, the intra DC entry stays 8, and no entry leaves 8..255.
TEST(FineSteps, ScaledMatricesKeepTheirBounds) {
    const QuantMatrices scaled = scaled_matrices({}, 22);
    EXPECT_THAT(scaled.nonintra_matrix, Each(22));
    EXPECT_EQ(scaled.intra_matrix[0], 8);
    EXPECT_EQ(scaled.intra_matrix[1], 22);    // 16
    EXPECT_EQ(scaled.intra_matrix[63], 114);  // 83
    QuantMatrices steep;
    steep.nonintra_matrix.fill(200);
    EXPECT_THAT(scaled_matrices(steep, 26).nonintra_matrix, Each(max_matrix_entry));
    EXPECT_EQ(scaled_matrices(steep, unscaled_matrices), steep);
}

}  // namespace
}  // namespace movra
