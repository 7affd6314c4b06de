#include <gmock/gmock.h>

#include "encoder/base/numbers.h"
#include "encoder/base/quantiser_scale.h"
#include "encoder/base/status.h"
#include "encoder/rate/one_pass_model.h"
#include "encoder/rate/one_pass_steering.h"
#include "tests/encoder/rate/rate_fixtures.h"

namespace movra {
namespace {

using testing::FloatNear;
using testing::Pointwise;

TEST(OnePassModel, SamplesAreSpreadOverTheRange) {
    const struct {
        int frames, stage;
        size_t count;
        int spacing;
    } cases[] = {{1000, 1, 10, 110},     {1000, 2, 20, 52},      {1001, 1, 6, 198}, {100'000, 1, 200, 502},
                 {100'000, 2, 400, 250}, {200'001, 1, 333, 602}, {100, 1, 3, 46}};
    for (const auto& [frames, stage, count, spacing] : cases) {
        const std::vector<int> positions = vbr1_sample_positions(stage * sampling_percentage(frames), frames);
        ASSERT_EQ(positions.size(), count) << frames;
        EXPECT_EQ(positions.front(), 2);
        EXPECT_EQ(positions.back(), 2 + (count - 1) * spacing);
    }
    EXPECT_EQ(estimated_gop_bytes(10'000, 100, 1, 15), 10'410);
}

TEST(OnePassModel, InversionMendsAZeroPivotFromTheNextRow) {
    EXPECT_EQ(invert_matrix({{{0, 2, 0}, {1, 0, 0}, {4, 0, 1}}}), (Matrix3{{{0, 1, 0}, {0.5, 0, 0}, {0, -4, 1}}}));
    EXPECT_EQ(invert_matrix({{{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}}), std::nullopt);
}

// Ten samples of GOPs of 25 frames, so that 1,250,000 bytes are 1 Mbit/s.
float base_quantiser(int bitrate, const std::array<int64_t, 3>& sweep_bytes) {
    EncSettings settings = pal_settings(bitrate, 9'800'000);
    settings.autogop_max = 25;
    return vbr1_base_quantiser(settings, sweep_bytes, 10);
}

TEST(OnePassModel, BaseQuantiserComesFromTheCurveOrElseFromTheSweep) {
    EXPECT_NEAR(base_quantiser(4'000'000, {1'250'000, 2'500'000, 6'250'000}), 2.5, 1e-4);
    EXPECT_NEAR(base_quantiser(4'000'000, {1'250'000, 2'500'000, 3'750'000}), 1, 1e-4);
    // Curves that are below zero at the target.
    EXPECT_EQ(base_quantiser(500'000, {2'500'000, 3'750'000, 7'500'000}), 10);
    EXPECT_EQ(base_quantiser(9'000'000, {125'000, 250'000, 1'250'000}), 2);
    // A black source.
    EXPECT_EQ(base_quantiser(4'000'000, {250'000, 250'000, 250'000}), 2);
    EXPECT_EQ(base_quantiser(100'000, {250'000, 250'000, 250'000}), 10);
}

TEST(OnePassModel, RatesTooCloseToTellApartAreAFailure) {
    EXPECT_THAT(
        [] {
            base_quantiser(4'000'000, {1'250'000, 1'250'001, 1'250'004});
        },
        testing::Throws<Failure>(testing::Field(&Failure::code, StatusCode::singular_rate_model)));
}

// Sweeps at 10, 5 and 2 in profile mode 5's sample factors (P as I, B 1.4 times as coarse), for GOPs of 13 pictures:
// an I, 4 P and 8 B pictures. At one step of 5, this GOP's I picture has 100,000 bytes, each P 60,000 and each B
// 30,000.
TEST(OnePassModel, SampleCurveTellsHowFastTheBitsFall) {
    const auto sweep = [](float exponent) {
        const auto at = [&](float quantiser, float factor) {
            return std::pow(quantiser_scale(quantiser * factor) / quantiser_scale(5), -exponent);
        };
        // The coarse sweep falls as the I picture's step, whatever its P and B pictures do.
        const auto coarse = [&](int bytes) { return nint(bytes * at(10, 1) / at(5, 1)); };
        const SampleBytes fine = {100'000, 60'000, nint(30'000 * at(5, 1.4f))};
        return std::array<SampleBytes, 3>{
            {{coarse(fine.i), coarse(fine.p), coarse(fine.b)}, fine, {400'000, 400'000, 400'000}}};
    };
    for (const float exponent : {0.8f, 1.5f, 3.f}) {
        const SampleCurve curve = sample_curve(sweep(exponent), 5, 13);
        EXPECT_NEAR(curve.exponent, exponent, 0.01);
        EXPECT_THAT(curve.type_shares, Pointwise(FloatNear(1e-3), {100.f / 580, 240.f / 580, 240.f / 580}));
    }
    // A black sample keeps its size; one that codes to nothing says nothing.
    EXPECT_LT(sample_curve({{{900, 100, 50}, {900, 100, 50}, {900, 100, 50}}}, 5, 13).exponent, 0.2);
    EXPECT_EQ(sample_curve({{{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}}, 5, 13).exponent, 1);
}

TEST(OnePassModel, NearestSampleByFrame) {
    constexpr int positions[] = {2, 160, 318};
    const std::pair<int, int> cases[] = {{0, 0}, {81, 0}, {82, 1}, {160, 1}, {239, 1}, {240, 2}, {1000, 2}};
    for (const auto& [frame, sample] : cases) EXPECT_EQ(nearest_sample(positions, frame), sample) << frame;
}

// For 1,000 frames, with samples at the frames 2, 498 and 994.
std::vector<int64_t> plan_for(int bitrate, int max_bitrate, const std::vector<int>& sample_sizes) {
    return vbr1_fit_model(pal_settings(bitrate, max_bitrate), std::array{2, 498, 994}, sample_sizes);
}

TEST(OnePassPlan, FollowsTheSamplesAndFlattensPeaks) {
    const auto bytes_at = [](const std::vector<int64_t>& plan, int frame) {
        return static_cast<double>(plan[frame] - plan[frame - 1]);
    };

    const std::vector<int64_t> plan = plan_for(4'000'000, 9'800'000, {150'000, 450'000, 450'000});
    EXPECT_NEAR(bytes_at(plan, 800) / bytes_at(plan, 100), 3, 0.02);
    EXPECT_NEAR(bytes_at(plan, 512) / bytes_at(plan, 100), 2, 0.5) << "the step is smoothed";

    // 30,400 bytes a frame are above 85 % of the maximum, and become 28,000 before all are scaled again.
    const std::vector<int64_t> capped = plan_for(4'000'000, 7'000'000, {150'000, 450'000, 450'000});
    EXPECT_NEAR(bytes_at(capped, 800) / bytes_at(capped, 100), 2.77, 0.02);
}

TEST(OnePassPlan, EndsAtTheTargetHoweverSmallItsEntries) {
    const std::pair<int, std::vector<int>> cases[] = {{4'000'000, {900'000, 150'000, 600'000}},
                                                      {4'000'000, {3000, 4000, 3000}},
                                                      {4'000'000, {5, 5, 5}},
                                                      {50'000, {900'000, 150'000, 600'000}}};
    for (const auto& [bitrate, sample_sizes] : cases) {
        const double target = 1000.0 * bitrate / 8 / 25;
        EXPECT_NEAR(plan_for(bitrate, 8'000'000, sample_sizes).at(999), target, target / 1000) << sample_sizes[0];
    }
}

constexpr int bitrate = 4'000'000;

void end_gops(OnePassSteering& steering, int count, int deviation, int frames_left) {
    while (count-- > 0) vbr1_adjust_quant(steering, 80'000'000 + deviation, 10'000'000, frames_left, bitrate);
}

TEST(OnePassSteering, StepsToTheBoundOfItsBandAndReturnsNearThePlan) {
    const struct {
        int deviation, frames_left;
        std::vector<float> quantisers;  // after 1, 2 and 20 GOPs
    } cases[] = {
        {-bitrate, 25'000, {4.8f, 4.608f, 4.5f}},
        {bitrate, 25'000, {5.2083f, 5.4253f, 5.5f}},
        {-bitrate, 1999, {4.8f, 4.608f, 3.3f}},
        {bitrate, 999, {5.2083f, 5.4253f, 7}},
    };
    for (const auto& [deviation, frames_left, expected] : cases) {
        OnePassSteering steering(5);
        std::vector<float> quantisers;
        for (const int count : {1, 1, 18}) {
            end_gops(steering, count, deviation, frames_left);
            quantisers.push_back(steering.vbr1_base_quant);
        }
        EXPECT_THAT(quantisers, Pointwise(FloatNear(1e-4), expected));
        end_gops(steering, 1, bitrate - 1, frames_left);
        EXPECT_EQ(steering.vbr1_base_quant, 5);
    }
}

TEST(OnePassSteering, LongRunsOnOneSideMoveTheReference) {
    OnePassSteering steering(5);
    end_gops(steering, 200, -1, 5000);
    EXPECT_EQ(steering.vbr1_reference_quant, 5);
    end_gops(steering, 1, -1, 5000);
    EXPECT_FLOAT_EQ(steering.vbr1_reference_quant, 4.75f);

    // Near the end no run is counted, but an earlier one is measured against a shorter length.
    end_gops(steering, 150, 0, 5000);
    end_gops(steering, 300, -1, 4999);
    EXPECT_FLOAT_EQ(steering.vbr1_reference_quant, 5);
}

}  // namespace
}  // namespace movra
