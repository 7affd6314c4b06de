#include "encoder/rate/gop_curve.h"

#include <gmock/gmock.h>

namespace movra {
namespace {

TEST(GopCurve, PassesThroughBothCodingsAndTurnsBack) {
    const struct {
        int pass1_bits, probe_bits;
        float exponent;
    } cases[] = {{1'000'000, 500'000, 1}, {16'000'000, 1'800'000, 3.15f}, {400'000, 400'000, 0.1f}};
    for (const auto& [pass1_bits, probe_bits, exponent] : cases) {
        const GopSize gop = {.gop_frame_count = 12,
                             .gop_pass1_bits = pass1_bits,
                             .gop_zone_factor = 1,
                             .gop_ratio_index = 1,
                             .luma_sum = 0,
                             .gop_probe_bits = probe_bits};
        ASSERT_TRUE(has_curve(gop));
        const GopCurve curve = gop_curve(gop, 4);
        EXPECT_NEAR(curve.exponent, exponent, 0.01f);
        EXPECT_FLOAT_EQ(bits_at(curve, 4), pass1_bits);
        if (exponent > 0.1f) {
            EXPECT_NEAR(bits_at(curve, probe_base_quantiser), probe_bits, probe_bits * 1e-5);
        }
        for (const float base : {2.5f, 6.f, 11.f}) EXPECT_NEAR(quantiser_for(curve, bits_at(curve, base)), base, 1e-3);
    }
    EXPECT_FALSE(has_curve({12, 1'000'000, 1, 1, 0}));
}

TEST(GopCurve, TheQuantiserStaysWithinItsRange) {
    const GopCurve curve = gop_curve({12, 1'000'000, 1, 1, 0, 999'000}, 4);
    EXPECT_EQ(quantiser_for(curve, 1), max_quantiser);
    EXPECT_EQ(quantiser_for(curve, 1e9f), min_quantiser);
}

}  // namespace
}  // namespace movra
