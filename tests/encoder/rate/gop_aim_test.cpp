#include "encoder/rate/gop_aim.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

// A still under light noise just finer than code 4: a fraction splits each picture's rows between two codes, and at
// code 3 they cost three times what they cost at 4, so that the bits lie on a straight line between the two.
int64_t still_bits(const PictureQuants& quants) {
    constexpr double at_code[] = {0, 0, 0, 3'600'000, 1'200'000, 900'000, 750'000, 650'000};
    constexpr double shares[] = {0.2, 0.5, 0.3};  // I, P, B
    double bits = 0;
    for (const PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
        const int code = static_cast<int>(quants[type]);
        bits += shares[static_cast<int>(type) - 1] * std::lerp(at_code[code], at_code[code + 1], quants[type] - code);
    }
    return std::llround(bits);
}

// Codes the GOP again, with its bits as `bits_of` gives them, until its coding stands: at most twice more.
AimedCoding coded_until_it_stands(const GopAim& aim, AimedCoding coding, auto bits_of) {
    std::optional<AimedCoding> before;
    for (int again_count = 0;; ++again_count) {
        const std::optional<PictureQuants> again = code_gop_again(aim, coding, before);
        if (!again) return coding;
        EXPECT_LT(again_count, 2);
        if (again_count == 2) return coding;
        before = coding;
        coding = {*again, bits_of(*again)};
    }
}

TEST(GopAim, TheLastAimsAtWhatThePlanHasLeftButGivesUpNoMoreThanAFifthOfItsShare) {
    const struct {
        int64_t spent, bits;
    } cases[] = {
        {23'000'000, 1'000'000},  // on plan
        {22'800'000, 1'200'000},  // the GOPs before left bits unspent
        {23'500'000, 800'000},    // they spent half its share ahead of it
    };
    for (const auto& c : cases) {
        const GopAim aim = last_gop_aim(24'000'000, 1'000'000, c.spent, 4);
        EXPECT_EQ(aim.bits, c.bits) << c.spent;
        EXPECT_EQ(aim.tolerated_bits, 60'000) << c.spent;
    }
}

// The GOP's curve, through codes 3 and 4, has its bits fall with the step to the power of 3.8, but just finer than code
// 4 they fall twice as fast: coded again at that power, it still comes out over its aim, or far short of it.
TEST(GopAim, IsCodedAgainUntilItKeepsItsAimWhereItsBitsFallFasterThanItsCurveSays) {
    const GopAim aim = last_gop_aim(24'000'000, 1'180'000, 22'820'000, 3.8f);
    const PictureQuants quants = constant_quants(3.85f, 0.94f, 1.25f);
    AimedCoding coding = {quants, still_bits(quants)};
    ASSERT_GT(coding.bits, 1.3 * aim.bits);

    coding = coded_until_it_stands(aim, coding, still_bits);
    EXPECT_NEAR(coding.bits, aim.bits, aim.tolerated_bits);
}

// Coded twice, a GOP whose bits fall as one power of the step meets its aim on the line through the two codings,
// whatever power the aim expected.
TEST(GopAim, ASecondCodingAgainTakesTheLineThroughTheTwoBefore) {
    const auto bits_at = [](const PictureQuants& quants) {
        return std::llround(5e7 * std::pow(quantiser_scale(quants.q_p), -2.5f));
    };
    const GopAim aim = last_gop_aim(24'000'000, 1'000'000, 23'000'000, 1);
    for (const float first : {4.f, 5.f}) {
        const PictureQuants finer = constant_quants(first, 1, 1), coarser = constant_quants(first + 1.5f, 1, 1);
        const std::optional<PictureQuants> again =
            code_gop_again(aim, {coarser, bits_at(coarser)}, AimedCoding{finer, bits_at(finer)});
        ASSERT_TRUE(again) << first;
        EXPECT_NEAR(bits_at(*again), aim.bits, 0.01 * aim.bits) << first;
    }
}

// The panned still under light noise (profile best, 4,000 kbit/s): its last GOP, at 17 sixteenths of code 2, came out
// far short and coded again with a quarter of its rows at code 1 far over, as a row there costs eleven times as much.
// Its bits lie on the straight line between the two codes, and the third coding has no check after it.
TEST(GopAim, ASecondCodingAgainBetweenCodes1And2TakesTheLineThroughTheirRows) {
    MatrixSixteenths sixteenths;
    sixteenths.i = sixteenths.p = sixteenths.b = 17;
    const auto mixture_bits = [](const PictureQuants& quants) {
        return std::llround(std::lerp(14'900'000.0, 1'290'000.0, coded_quantiser(quants.q_p, 17) - 1.0));
    };
    const GopAim aim = last_gop_aim(57'600'005, 2'142'081, 55'686'512, 2.11f);
    const PictureQuants at_code_2 = constant_quants(2.125f, 1, 1), finer = constant_quants(1.876f, 1, 1);
    const std::optional<PictureQuants> again = code_gop_again(
        aim, {finer, mixture_bits(finer), sixteenths}, AimedCoding{at_code_2, mixture_bits(at_code_2), sixteenths});
    ASSERT_TRUE(again);
    EXPECT_NEAR(mixture_bits(*again), aim.bits, aim.tolerated_bits);
}

// Clean film whose first GOPs came out far short: the last GOP, at its first coding, is coded again finer too.
TEST(GopAim, AFirstCodingStandsOnlyWithinItsTolerance) {
    const GopAim aim = last_gop_aim(24'000'000, 1'200'000, 22'800'000, 4.3f);
    const PictureQuants quants = constant_quants(4, 1, 1.2f);
    EXPECT_FALSE(code_gop_again(aim, {quants, aim.bits + aim.tolerated_bits}, std::nullopt));
    EXPECT_FALSE(code_gop_again(aim, {quants, aim.bits - aim.tolerated_bits}, std::nullopt));
    for (const int64_t bits : {aim.bits + aim.tolerated_bits + 1, aim.bits / 2}) {
        const std::optional<PictureQuants> again = code_gop_again(aim, {quants, bits}, std::nullopt);
        ASSERT_TRUE(again) << bits;
        EXPECT_EQ(again->q_p > quants.q_p, bits > aim.bits) << bits;
    }
    // Coded again a little finer at the same bits, it tells nothing of its slope, and stands.
    const AimedCoding first = {quants, aim.bits / 2};
    EXPECT_FALSE(code_gop_again(aim, {constant_quants(3.9f, 1, 1.2f), first.bits}, first));
}

// Interlaced footage at 7,500 kbit/s: the GOPs after the first are planned at 0.96 of the maximum, and the rate guard
// eases those beyond it back to 0.95, so they have no room to make up what the first misses.
TEST(GopAim, AGopBeforeTheLastAimsAtWhatTheGopsAfterItCannotMakeUp) {
    const std::vector<int64_t> most(4, 4'800'000);
    const struct {
        std::vector<int64_t> planned;
        int gop;
        int64_t spent, bits;
    } cases[] = {
        {{4'590'000, 9'180'000, 13'770'000, 18'360'000}, 0, 0, 4'590'000},                 // no room after it
        {{3'000'000, 6'000'000, 9'000'000, 12'000'000}, 0, 0, 3'000'000 - 3 * 1'560'000},  // room for all it misses
        {{4'590'000, 9'180'000, 13'770'000, 18'360'000}, 1, 4'000'000, 4'800'000},         // short before, to the most
        {{4'590'000, 9'180'000, 13'770'000, 18'360'000}, 2, 9'400'000, 4'370'000},         // over before it
    };
    for (const auto& c : cases) {
        const GopAim aim = aim_before_last(c.planned, most, c.gop, c.spent, 1);
        EXPECT_EQ(aim.bits, c.bits) << c.gop << " " << c.spent;
    }
    // Over its aim a GOP before the last stands: the three GOPs after it can give up a fifth of their plans.
    const GopAim aim = aim_before_last(cases[0].planned, most, 0, 0, 1);
    const PictureQuants quants = constant_quants(2, 1, 1.3f);
    EXPECT_FALSE(code_gop_again(aim, {quants, aim.bits + 2'754'000}, std::nullopt));
    EXPECT_FALSE(code_gop_again(aim, {quants, aim.bits - aim.tolerated_bits}, std::nullopt));
    const std::optional<PictureQuants> again = code_gop_again(aim, {quants, 3'274'856}, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_LT(again->q_p, quants.q_p);
}

// Film under heavy noise: the last GOP but one, 830,000 bits short before it, was steered finer to make them up and
// came out at 2.91 million, 1.86 times its plan, where its bits fall with the step to the power of about 10. The last
// GOP, planned at 1.27 million, can give up only a fifth of its plan: standing, it would end the stream 0.57 % over
// with the last GOP at four fifths. Coded again until it stands, it leaves the last GOP between four fifths of its plan
// and the maximum.
TEST(GopAim, AGopBeforeTheLastStandsOverItsAimOnlyAsFarAsTheGopsAfterItCanSpendLess) {
    const std::vector<int64_t> planned = {42'212'220, 43'778'900, 45'045'003};
    const std::vector<int64_t> most = {4'671'334, 3'336'667, 2'335'667};
    constexpr int64_t spent = 41'382'616;
    const auto noise_bits = [](const PictureQuants& quants) {
        return std::llround(2'905'616 * std::pow(8 / quantiser_scale(quants.q_p), 10.f));
    };
    const GopAim aim = aim_before_last(planned, most, 1, spent, 2.48f);
    ASSERT_EQ(aim.bits, 1'443'503);
    const AimedCoding finer = {constant_quants(8, 1, 1), noise_bits(constant_quants(8, 1, 1))};
    ASSERT_GT(spent + finer.bits + 4 * (planned[2] - planned[1]) / 5, planned[2]);

    const std::optional<PictureQuants> again = code_gop_again(aim, finer, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_NEAR(quantiser_scale(again->q_p), 8 * std::pow(2'905'616 / 2'396'284.f, 1 / 2.48f), 1e-3f);
    const AimedCoding coding = coded_until_it_stands(aim, finer, noise_bits);
    const int64_t left = planned[2] - spent - coding.bits;
    EXPECT_GE(left, 4 * (planned[2] - planned[1]) / 5);
    EXPECT_LE(left, most[2]);
}

// The dark street under tape noise, its first GOP planned by a curve that falls with the step to the power of 1.1 from
// the first pass's step through the probe's, and so at 24, far beyond the cliff that its noise falls off between codes
// 15 and 17. The bits of a 15-frame GOP at 25 frames a second, from the clip's rates at constant quantisers (profile
// normal), taken to fall as a power of the step between the codes measured and to stay flat past code 19.
TEST(GopAim, TheFirstGopFarShortOfItsPlanIsCodedAgainUntilItComesNearIt) {
    const auto noise_bits = [](const PictureQuants& quants) {
        constexpr struct {
            float code, kbps;
        } measured[] = {{4, 33'501}, {6, 22'134}, {9, 13'869}, {13, 6'378}, {14, 4'346},
                        {15, 2'555}, {16, 1'439}, {17, 582},   {18, 392},   {19, 332}};
        const float q = std::clamp(quants.q_p, measured[0].code, measured[std::size(measured) - 1].code);
        int i = 0;
        while (measured[i + 1].code < q) ++i;
        const auto [low, high] = std::pair(measured[i], measured[i + 1]);
        const float share = std::log(quantiser_scale(q) / quantiser_scale(low.code)) /
                            std::log(quantiser_scale(high.code) / quantiser_scale(low.code));
        return std::llround(600 * low.kbps * std::pow(high.kbps / low.kbps, share));
    };
    std::vector<int64_t> planned;
    for (int gop = 0; gop < 50; ++gop) planned.push_back((gop + 1) * int64_t{1'200'000});
    const std::vector<int64_t> most(50, 4'800'000);
    const GopAim before_last = aim_before_last(planned, most, 0, 0, 1.1f);
    const PictureQuants planned_quants = constant_quants(24, 1, 1);
    AimedCoding coding = {planned_quants, noise_bits(planned_quants)};
    ASSERT_LT(coding.bits, 0.2 * planned[0]);
    // As any GOP before the last, it would stand: the GOPs after it have room to make up what it misses.
    ASSERT_FALSE(code_gop_again(before_last, coding, std::nullopt));

    const GopAim aim = first_gop_aim(before_last, planned[0]);
    coding = coded_until_it_stands(aim, coding, noise_bits);
    EXPECT_GE(coding.bits, planned[0] / 2);
    EXPECT_LE(coding.bits, 2 * planned[0]);
    EXPECT_LT(coding.quants.q_p, 18);

    // Within half of its plan it stands; where the GOPs after it have no room, it keeps the aim it had.
    EXPECT_FALSE(code_gop_again(aim, {planned_quants, planned[0] * 6 / 10}, std::nullopt));
    const std::vector<int64_t> no_room(50, 1'200'000);
    const GopAim full = aim_before_last(planned, no_room, 0, 0, 1.1f);
    EXPECT_EQ(first_gop_aim(full, planned[0]).tolerated_bits, full.tolerated_bits);
}

// Grain at 7,500 kbit/s: the stream is short before its clean GOPs, planned at 0.956 of the maximum, so each aims at
// the maximum. Their misses add up in the stream's size, so each may miss only its own share of what the stream
// tolerates, and all of them together no more than the last GOP may.
TEST(GopAim, TheGopsBeforeTheLastTogetherMissNoMoreThanTheStreamTolerates) {
    constexpr int gops = 40;
    std::vector<int64_t> planned;
    for (int gop = 0; gop < gops; ++gop) planned.push_back((gop + 1) * int64_t{4'590'000});
    const std::vector<int64_t> most(gops, 4'800'000);
    const int64_t stream_tolerance = last_gop_aim(planned.back(), 4'590'000, planned[gops - 2], 1.4f).tolerated_bits;

    int64_t tolerated = 0;
    for (int gop = 4; gop < gops - 1; ++gop) {
        const GopAim aim = aim_before_last(planned, most, gop, planned[gop - 1] - 2'000'000, 1.4f);
        ASSERT_EQ(aim.bits, 4'800'000) << gop;
        tolerated += aim.tolerated_bits;
    }
    EXPECT_LE(tolerated, stream_tolerance);

    // Standing 4 % short of the maximum, with I and P at code 1, the 36 of them would end the stream 3.8 % short.
    const GopAim aim = aim_before_last(planned, most, 4, planned[3] - 2'000'000, 1.4f);
    const PictureQuants quants = {1, 1, 1.6f};
    const std::optional<PictureQuants> again = code_gop_again(aim, {quants, 4'608'000}, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_LT(again->q_b, quants.q_b);
    EXPECT_FALSE(code_gop_again(aim, {quants, 4'800'000 - aim.tolerated_bits}, std::nullopt));
}

}  // namespace
}  // namespace movra
