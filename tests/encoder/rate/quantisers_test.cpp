/*
 * Checks how one base quantiser becomes those of the I, P and B pictures, and what changes
 * quantisers or matrices afterwards: finer matrices for dark GOPs, a raise where a GOP exceeds the
 * maximum bitrate, and an easing where that raise went too far. The tests are tables of inputs and
 * worked results. The last two belong together: the easing starts from the 4.284 that the raise
 * gives.
 */
#include <gmock/gmock.h>

#include "encoder/rate/matrix_scaling.h"
#include "encoder/rate/max_bitrate.h"
#include "encoder/rate/overshoot.h"
#include "encoder/rate/picture_quants.h"
#include "tests/encoder/rate/rate_fixtures.h"

namespace movra {
namespace {

auto are_quants(float q_i, float q_p, float q_b) {
    return testing::FieldsAre(testing::FloatEq(q_i), testing::FloatEq(q_p), testing::FloatEq(q_b));
}

TEST(PictureQuants, FollowTheirRatiosWithinTheScale) {
    EXPECT_THAT(set_picture_quants(10, 1, 1), are_quants(10, 8, 10.6f));
    EXPECT_THAT(set_picture_quants(10, 2, 32), are_quants(10, 9.5f, 9.6f));
    EXPECT_THAT(set_picture_quants(10, 4, 2), are_quants(10, 10.2f, 14.4f));
    EXPECT_THAT(set_picture_quants(25, 6, 1), are_quants(25, 26.25f, 31));
    EXPECT_THAT(set_picture_quants(0.5f, 6, 3), are_quants(1, 1, 1));
    EXPECT_THAT(constant_quants(4, 1.2f, 1.5f), are_quants(4, 4.8f, 6));
}

TEST(MatrixScaling, DarkGopsGetFinerMatrices) {
    const struct {
        int level, mean_luma;
        int16_t entry, scaled;
    } cases[] = {{4, 20, 17, 9},   {4, 0, 10, 8},    {4, 35, 100, 62}, {1, 23, 100, 85}, {1, 24, 100, 86},
                 {2, 45, 100, 92}, {3, 62, 100, 99}, {4, 64, 5, 8},    {4, 65, 5, 5}};
    for (const auto& [level, mean_luma, entry, scaled] : cases) {
        QuantMatrices given, expected;
        given.intra_matrix.fill(entry);
        given.nonintra_matrix.fill(entry);
        expected.intra_matrix.fill(scaled);
        expected.nonintra_matrix.fill(scaled);
        // In a scaled GOP the first intra entry is 8 whatever the others become. Scaled entries
        // also have a floor of 8, so a 5 turns into 8 at luma 64 but stays 5 at 65.
        if (mean_luma <= 64) expected.intra_matrix[0] = 8;
        EXPECT_TRUE(scale_quant_matrices(level, mean_luma, given) == expected) << level << " at " << mean_luma;
    }
}

TEST(MaxBitrate, RaisesTheQuantisersByTheExcess) {
    using enum EncoderProfile;
    // 8,160,000 is 1.02 of the maximum, and a margin of 1.05 comes on top: 4 x 1.02 x 1.05 =
    // 4.284. The best profile at a count of 2 takes 1.02 as its margin: 4.1616. At twice the
    // maximum a single pass raises 10 only by half and 17 only by a quarter.
    const struct {
        EncoderProfile profile;
        int gop_bitrate, reencode_count;
        float quantiser, raised, raised_in_single_pass;
    } cases[] = {
        {fast, 8'000'000, 0, 4, 4, 4},
        {fast, 8'160'000, 0, 4, 4.284f, 4.284f},
        {best, 8'160'000, 2, 4, 4.1616f, 4.1616f},
        {best, 8'160'000, 3, 4, 4.284f, 4.284f},
        {normal, 8'008'000, 0, 4, 4.2f, 4.2f},
        {fast, 16'000'000, 0, 6, 12.6f, 12.6f},
        {fast, 16'000'000, 0, 10, 21, 15},
        {fast, 16'000'000, 0, 17, 31, 21.25f},
        {fast, 16'000'000, 0, 30.95f, 30.95f, 30.95f},
    };
    for (const auto& [profile, gop_bitrate, reencode_count, q, raised, raised_in_single_pass] : cases) {
        EncSettings settings = pal_settings(4'000'000, 8'000'000);
        settings.encoder_profile = profile;
        for (const auto& [limit, expected] :
             {std::pair(&limit_max_bitrate, raised), {&limit_max_bitrate_single_pass, raised_in_single_pass}}) {
            PictureQuants quants = {q, q, q};
            EXPECT_EQ(limit(quants, gop_bitrate, reencode_count, settings), expected != q);
            EXPECT_THAT(quants, are_quants(expected, expected, expected));
        }
    }
}

// A raise from 4 to 4.284 for 8,160 kbit/s: coded again, the GOP falls as expected, or faster.
TEST(MaxBitrate, AGopThatFallsFasterThanTheRaiseExpectsIsEasedTowardsTheMaximum) {
    // The eased values fit a power law through both codings, read at 7,600,000, which is 95 % of
    // the maximum: for 7,100,000 that is 0.51 of the way from 4 to 4.284 in logarithms, so 4.1427.
    const struct {
        int gop_bitrate;
        float eased, eased_unplanned;  // 0: not eased
    } cases[] = {{7'700'000, 0, 0}, {7'250'000, 0, 0}, {7'100'000, 4.1427f, 0}, {6'000'000, 4.0639f, 4.0639f}};
    for (const auto& [gop_bitrate, eased, eased_unplanned] : cases) {
        for (const bool planned : {true, false}) {
            const RateAim aim = aim_at_maximum({{4, 4, 4}, 8'160'000}, 8'000'000, planned);
            const std::optional<PictureQuants> quants = ease_overshoot(aim, {{4.284f, 4.284f, 4.284f}, gop_bitrate});
            const float expected = planned ? eased : eased_unplanned;
            ASSERT_EQ(quants.has_value(), expected != 0) << gop_bitrate << (planned ? " planned" : "");
            if (quants) {
                EXPECT_NEAR(quants->q_b, expected, 1e-3) << gop_bitrate;
            }
        }
    }
}

}  // namespace
}  // namespace movra
