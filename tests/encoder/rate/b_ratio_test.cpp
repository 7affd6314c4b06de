#include "encoder/rate/b_ratio.h"

#include <gmock/gmock.h>

namespace movra {
namespace {

// As the probe measured them at step 8, 2,000 kbit/s, profile normal: the first GOP of the interlaced clip, whose B
// picture's error grows nearly with the square of its step, and the reel's, whose B picture takes much of its error
// from its anchors.
constexpr BSample interlaced = {.ratio = 1.34f,
                                .bits = 15'232,
                                .bits_at_anchor_step = 56'640,
                                .error = 6.251f,
                                .error_at_anchor_step = 3.467f,
                                .anchor_count = 6,
                                .anchor_bits = 815'848,
                                .first_pass_anchor_bits = 1'459'000,
                                .b_count = 9};
constexpr BSample reel = {.ratio = 1.31f,
                          .bits = 17'192,
                          .bits_at_anchor_step = 32'352,
                          .error = 2.712f,
                          .error_at_anchor_step = 1.859f,
                          .anchor_count = 6,
                          .anchor_bits = 512'224,
                          .first_pass_anchor_bits = 847'056,
                          .b_count = 9};

TEST(BRatio, ABPictureWhoseErrorIsItsOwnStaysNearItsAnchors) {
    const float ratio = equal_slopes_b_ratio(interlaced, anchor_exponent(interlaced, 4, 8));
    EXPECT_GT(ratio, 1.05f);
    EXPECT_LT(ratio, 1.2f);  // at constant quantisers the clip gains most with B at 1.1 to 1.2
    EXPECT_GT(equal_slopes_b_ratio(reel, anchor_exponent(reel, 4, 8)), reel.ratio);
}

TEST(BRatio, TheMoreOfItsErrorFollowsTheAnchorsTheCoarserItGoes) {
    BSample sample = interlaced;
    float last = 0;
    for (float error : {6.9f, 6.251f, 5.0f, 4.0f, 3.6f}) {
        sample.error = error;
        const float ratio = equal_slopes_b_ratio(sample, anchor_exponent(sample, 4, 8));
        EXPECT_GE(ratio, last) << error;
        EXPECT_GE(ratio, 1) << error;
        EXPECT_LE(ratio, 2) << error;
        last = ratio;
    }
    EXPECT_EQ(last, 2);
}

TEST(BRatio, NoneWithoutTwoCodings) {
    BSample at_one_step = reel;
    at_one_step.ratio = 0;
    BSample no_anchor_fall = reel;
    no_anchor_fall.first_pass_anchor_bits = no_anchor_fall.anchor_bits;
    for (const BSample& sample : {BSample{}, at_one_step}) EXPECT_EQ(equal_slopes_b_ratio(sample, 0.8f), 0);
    EXPECT_EQ(anchor_exponent(no_anchor_fall, 4, 8), 0);
    EXPECT_EQ(equal_slopes_b_ratio(no_anchor_fall, anchor_exponent(no_anchor_fall, 4, 8)), 0);
}

}  // namespace
}  // namespace movra
