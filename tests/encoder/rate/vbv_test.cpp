/*
 * Follows the fullness of the decoder's buffer, in bits, from picture to picture. The refills say
 * what enters for each picture, the check of a GOP takes its pictures out and adds those refills,
 * and the limits give sizes in bytes that the check has to accept. An accepted GOP moves the
 * fullness on for the next one, a rejected one leaves it where it was, so GOPs must be checked in
 * coding order.
 */
#include "encoder/rate/vbv.h"

#include <gmock/gmock.h>

#include <random>

#include "tests/encoder/rate/rate_fixtures.h"

namespace movra {
namespace {

using testing::ElementsAre;
using testing::Ge;

// 320,000 bits enter for each picture.
VbvState pal_buffer(int fullness) {
    VbvState vbv(pal_settings(4'000'000, 8'000'000));
    vbv.vbv_fullness = fullness;
    return vbv;
}

TEST(Vbv, FillsNoFasterThanTheSignalledRateAllows) {
    // The maximum is signalled in units of 400 bit/s, rounded up, so 7,999,601 counts as
    // 8,000,000. The faster of the real and the signalled frame rate decides: 29.9 goes by the
    // 30000/1001 of its code (266,933 bits), 25.1 by itself (318,725).
    const struct {
        double frame_rate;
        int frame_rate_code, bits_per_period;
    } cases[] = {{25, 3, 320'000}, {24000.0 / 1001, 1, 333'666}, {29.9, 4, 266'933}, {25.1, 3, 318'725}};
    for (const auto& [frame_rate, frame_rate_code, bits_per_period] : cases) {
        EncSettings settings = pal_settings(4'000'000, 7'999'601);
        settings.frame_rate = frame_rate;
        settings.frame_rate_code = frame_rate_code;
        VbvState vbv(settings);
        EXPECT_THAT(vbv_refills(vbv, build_gop_tables({2, 1}), {}), ElementsAre(bits_per_period, bits_per_period));
    }
}

TEST(Vbv, UnderPulldownFillsByTheFieldsOnDisplay) {
    EncSettings settings = pal_settings(4'000'000, 6'000'000);
    settings.frame_rate = 24;
    settings.frame_rate_code = 2;
    settings.pulldown_flag = true;
    VbvState vbv(settings);
    PulldownState pulldown;
    constexpr int two = 200'000, three = 300'000;

    // Shown as I3 B2 P3, then B2 B3 I2 B3 P2.
    EXPECT_THAT(vbv_refills(vbv, build_gop_tables({3, 2, true}), pulldown_flags(pulldown, 3)),
                ElementsAre(two, three, two));
    EXPECT_THAT(vbv_refills(vbv, build_gop_tables({5, 2, false}), pulldown_flags(pulldown, 5)),
                ElementsAre(three, two, three, two, three));
}

TEST(Vbv, JudgesAGopAndBlamesItsPictures) {
    using enum VbvVerdict;
    // In the first case 1,835,008 - 900,000 leaves the minimum of 935,008, and two more pictures
    // and three refills of 320,000 end at 1,295,008. In the second the buffer is full again before
    // the large picture, which may empty it exactly. In the last, which may not be rejected, the
    // fullness is held at 0 after the first picture and ends at 360,000, with the underflow noted.
    const struct {
        int fullness;
        std::vector<int> picture_bits;
        bool may_reject;
        VbvVerdict verdict;
        std::vector<float> factors;  // from 2
        int minimum, fullness_after;
        bool underflowed;
    } cases[] = {
        {1'835'008, {900'000, 300'000, 300'000}, true, accept, {1, 1, 1}, 935'008, 1'295'008, false},
        {1'835'008, {1000, 1'835'008, 0}, true, accept, {1, 1, 1}, 0, 640'000, false},
        {500'000, {900'000, 475'000, 125'000}, true, critical, {2.1f, 2, 2}, 0, 500'000, true},
        {500'000, {0, 900'000, 250'000, 0, 0}, true, underflow, {2, 2.2f, 2, 2, 2}, 0, 500'000, true},
        {500'000, {900'000, 300'000, 300'000}, false, accept, {1, 1, 1}, 0, 360'000, true},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(&expected - cases);
        VbvState vbv = pal_buffer(expected.fullness);
        std::vector<float> factors(expected.factors.size(), 2);
        const std::vector<int> refills(factors.size(), vbv.vbv_bits_per_period);
        EXPECT_EQ(vbv_check_gop(vbv, expected.picture_bits, refills, factors, expected.may_reject), expected.verdict);
        EXPECT_EQ(factors, expected.factors);
        EXPECT_EQ(vbv.vbv_minimum, expected.minimum);
        EXPECT_EQ(vbv.vbv_fullness, expected.fullness_after);
        EXPECT_EQ(vbv.underflowed, expected.underflowed);
    }
}

TEST(VbvPictureLimits, ShrinkOnlyThePicturesToBlame) {
    // In the second call below, 340,000 becomes 20,000 + 320,000 / 4 = 100,000 and 269,312 becomes
    // 20,000 + 249,312 / 4 = 82,328; with the two untouched pictures that makes 222,328.
    const auto limits = [](int fullness, const std::vector<int>& bytes) {
        return vbv_picture_limits(pal_buffer(fullness), pictures("IPBB", bytes), 800, std::vector(4, 320'000));
    };
    // The first picture alone is too large: it gets all there is, less the headers and the margin.
    EXPECT_THAT(limits(800'000, {150'000, 30'000, 30'000, 30'000}),
                ElementsAre(99'882, Ge(30'000), Ge(30'000), Ge(30'000)));
    // The critical level leaves the GOP 222,328 bytes. What a picture has above 20,000 shrinks to a quarter.
    EXPECT_THAT(limits(1'000'000, {340'000, 20'000, 269'312, 20'000}), ElementsAre(100'000, 20'000, 82'328, 20'000));
}

TEST(VbvPictureLimits, KeepTheModelAndWasteNothing) {
    std::mt19937 random(1);
    VbvState vbv = pal_buffer(1'835'008);
    for (int round = 0; round < 300; ++round) {
        std::vector<PictureSize> gop(1 + random() % longest_gop);
        std::vector<int> refills;
        for (PictureSize& picture : gop) {
            picture.bytes = 100 + random() % (round % 2 ? 400'000 : 60'000);
            refills.push_back(random() % 2 ? 320'000 : 480'000);
        }
        const auto verdict = [&](VbvState& state, const std::vector<int>& bytes) {
            std::vector<float> factors(gop.size());
            const std::string types(gop.size(), 'P');
            return vbv_check_gop(state, gop_picture_bits(pictures(types, bytes), 1200), refills, factors, true);
        };

        const std::vector<int> limits = vbv_picture_limits(vbv, gop, 1200, refills);
        std::vector<int> exceeded = limits;
        exceeded[random() % gop.size()] += 4 * longest_gop;  // more than the rounding can leave
        // The check changes the state it is given, so the oversized GOP is tried on a copy and
        // only the accepted one moves the real buffer on.
        VbvState trial = vbv;
        ASSERT_NE(verdict(trial, exceeded), VbvVerdict::accept) << round;
        ASSERT_EQ(verdict(vbv, limits), VbvVerdict::accept) << round;
        // Starts the next round anywhere from the present fullness up to a full buffer; the + 1
        // also keeps the divisor above zero when it is full already.
        vbv.vbv_fullness += random() % (vbv.vbv_size - vbv.vbv_fullness + 1);
    }
}

}  // namespace
}  // namespace movra
