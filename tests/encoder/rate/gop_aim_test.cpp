#include "encoder/rate/gop_aim.h"

#include <gmock/gmock.h>

#include <cmath>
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

    std::optional<AimedCoding> before;
    int codings = 1;
    while (const std::optional<PictureQuants> again = code_gop_again(aim, coding, before)) {
        ASSERT_LT(codings, 3);
        before = coding;
        coding = {*again, still_bits(*again)};
        ++codings;
    }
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
    // Over its aim a GOP before the last stands: the GOPs after it spend less.
    const GopAim aim = aim_before_last(cases[0].planned, most, 0, 0, 1);
    const PictureQuants quants = constant_quants(2, 1, 1.3f);
    EXPECT_FALSE(code_gop_again(aim, {quants, 2 * aim.bits}, std::nullopt));
    EXPECT_FALSE(code_gop_again(aim, {quants, aim.bits - aim.tolerated_bits}, std::nullopt));
    const std::optional<PictureQuants> again = code_gop_again(aim, {quants, 3'274'856}, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_LT(again->q_p, quants.q_p);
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
