// The rate control of the four modes, seen from outside.
#include <gmock/gmock.h>

#include <array>
#include <numeric>

#include "encoder/base/numbers.h"
#include "encoder/rate/bit_plan.h"
#include "tests/encoder/passes/encode.h"

namespace movra {
namespace {

using test::SyntheticClip;

void expect_gops_within(const Encode& encode, int kbit) {
    for (const AcceptedGop& gop : encode.gops)
        EXPECT_LE(gop.gop_bitrate, 1000 * kbit) << "GOP at " << gop.first_picture;
}

TEST(Modes, VbrReachesItsAverageWithinTheMaximum) {
    const SyntheticClip clip = {.width = 64, .height = 32, .frames = 1000, .noise = 20, .cuts = {200, 460, 700}};
    for (const auto& [mode, tolerance] : {std::pair{"", 0.03}, {"*1PASS", 0.08}, {"*1PASS\n*GOP 1 0\n*NOSMP", 0.2}}) {
        SCOPED_TRACE(mode);
        Encode encode(clip, std::string("*PROFILE fast\n*PROGRESSIVE\n*BITRATE 130\n*MAXBITRATE 200\n") + mode);
        ASSERT_EQ(encode.run(), StatusCode::success);
        EXPECT_NEAR(encode.kbit_per_second(), 130, 130 * tolerance);
        expect_gops_within(encode, 200);
        expect_decodes_as_reconstructed(encode);
    }
}

TEST(Modes, TwoPassesReachTheirAverageOnGrainThatTheModelDoesNotKnow) {
    for (const char* maximum : {"9800", "80"}) {
        Encode encode({.frames = 400, .noise = 14}, std::string("*PROGRESSIVE\n*BITRATE 60\n*MAXBITRATE ") + maximum);
        ASSERT_EQ(encode.run(), StatusCode::success);
        EXPECT_NEAR(encode.kbit_per_second(), 60, 60 * 0.06) << maximum;
        EXPECT_GT(encode.gops[0].gop_bitrate, 0.6 * 60'000) << "nothing is known of the model's error yet";
    }
}

TEST(Modes, AGopThatIsCodedAgainKeepsTheMaximumAndDoesNotDrift) {
    const SyntheticClip clip = {.frames = 70, .noise = 40, .cuts = {20, 26}};
    for (const char* mode : {"*CQ_MAXBITRATE 1", "*CQ_MAXBITRATE 1\n*NOSMP\n*NOVBV\n*PROFILE best", "*BITRATE 150"}) {
        SCOPED_TRACE(mode);
        Encode encode(clip, std::string("*MAXBITRATE 150\n") + mode);
        ASSERT_EQ(encode.run(), StatusCode::success);
        expect_gops_within(encode, 150);
        EXPECT_GT(encode.kbit_per_second(), 110);
        expect_decodes_as_reconstructed(encode);
    }
}

// The last GOP, which the maximum raised and the rate guard then eased back towards it, is coded again coarser where
// it ends the stream over its plan, and is eased no more: it was eased up again, and the stream ended 1.4 % over.
TEST(Modes, TheLastGopEndsTheStreamAtItsPlanAfterTheMaximumHasCodedItAgain) {
    Encode encode({.frames = 100, .noise = 24, .cuts = {50}}, "*PROGRESSIVE\n*BITRATE 160\n*MAXBITRATE 200");
    ASSERT_EQ(encode.run(), StatusCode::success);
    int64_t picture_bits = 0;
    for (const AcceptedGop& gop : encode.gops)
        picture_bits += gop.gop_bitrate * gop.decision.length / nint(encode.session.settings.frame_rate);
    const BitPlan plan = plan_bits(encode.session.settings, encode.session.first_pass_sizes, [](int) {});
    EXPECT_NEAR(picture_bits, plan.planned_bits_total, 0.005 * plan.planned_bits_total);
    expect_gops_within(encode, 200);
}

// A GOP codes at a step between two codes through its matrices, scaled in its headers: finer than code 2, probed there,
// at code 1, or beyond its last scaled step at code 2 with its matrices scaled down, noise planned at one step between
// two coarser codes at the finer one, and from code 2 on a GOP in its ratios with its finest type so, where the
// pictures of that type load their own matrices and the others those of the sequence header again. The stream decodes
// as the encoder reconstructed it, and the same with threads and without.
TEST(Modes, AGopBetweenTwoCodesCodesThroughItsScaledMatrices) {
    const struct {
        SyntheticClip clip;
        const char* ini;
        bool finer_than_code_two;
        bool in_ratios;
        bool scaled_down = false;
    } cases[] = {{{.frames = 90, .noise = 2, .cuts = {30, 60}}, "*BITRATE 120\n*MAXBITRATE 15000\n", true, false},
                 {{.frames = 60, .noise = 4, .cuts = {30}}, "*BITRATE 180\n*MAXBITRATE 15000\n", true, false, true},
                 {{.frames = 60, .noise = 10, .cuts = {30}}, "*BITRATE 120\n*MAXBITRATE 15000\n", false, false},
                 {{.frames = 60, .noise = 6, .cuts = {30}}, "*BITRATE 120\n*MAXBITRATE 15000\n", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        std::string streams[2];
        for (const bool threads : {true, false}) {
            Encode encode(c.clip, std::string("*PROGRESSIVE\n") + c.ini + (threads ? "" : "*NOSMP"));
            ASSERT_EQ(encode.run(), StatusCode::success);
            int scaled = 0, by_type = 0, scaled_down = 0;
            for (const AcceptedGop& gop : encode.gops) {
                const auto [i, p, b] = gop.matrix_sixteenths;
                if (i == unscaled_matrices && p == unscaled_matrices && b == unscaled_matrices) continue;
                ++scaled;
                scaled_down += i < unscaled_matrices;
                const auto [finest, coarsest] = std::minmax({gop.quants.q_i, gop.quants.q_p, gop.quants.q_b});
                EXPECT_EQ(coarsest < 2, c.finer_than_code_two);
                if (i == p && i == b) {
                    EXPECT_EQ(gop.coded_matrices.nonintra_matrix[0], i);
                    if (!c.finer_than_code_two) {
                        EXPECT_EQ(finest, coarsest);
                    }
                } else if (finest >= 2) {  // below code 2 an I picture may take code 1 and the others the step
                    ++by_type;
                }
            }
            EXPECT_GT(scaled, 0);
            EXPECT_EQ(by_type > 0, c.in_ratios);
            EXPECT_EQ(scaled_down > 0, c.scaled_down);
            expect_decodes_as_reconstructed(encode);
            streams[threads] = encode.stream();
        }
        EXPECT_EQ(streams[0], streams[1]);
    }
}

TEST(Modes, NoiseBeyondTheCoarsestQuantiserDoesNotEmptyTheBuffer) {
    const SyntheticClip clip = {.width = 352, .height = 240, .frames = 40, .rate_numerator = 24, .noise = 255};
    for (const char* mode : {"*CQ_MAXBITRATE 25\n*PULLDOWN", "*BITRATE 400"}) {
        SCOPED_TRACE(mode);
        Encode encode(clip, std::string("*PROFILE fast\n*GOP 6 2\n*MAXBITRATE 400\n") + mode);
        ASSERT_EQ(encode.run(), StatusCode::success);
        EXPECT_THAT(encode.display.texts[Control::status_line], testing::Contains("VBV at critical level"));
        const double lowest = test::lowest_vbv_fullness(expect_decodes_as_reconstructed(encode));
        EXPECT_GE(lowest, 0);
        EXPECT_LT(lowest, 600'000);
    }
}

TEST(Modes, TheWindowShrinksNeighboursThatOverfillTheBufferTogether) {
    Encode encode({.width = 352, .height = 288, .frames = 3, .noise = 255},
                  "*PROFILE fast\n*GOP 3 1\n*CQ_MAXBITRATE 6\n*MAXBITRATE 15000");
    encode.session.settings.frame_rate = 1;  // so that the maximum bitrate is no limit
    ASSERT_EQ(encode.run(), StatusCode::success);
    const test::DecodedStream decoded = expect_decodes_as_reconstructed(encode);
    const int bytes = decoded.coded[0].bytes + decoded.coded[1].bytes + decoded.coded[2].bytes;
    EXPECT_LE(bytes, decoded.vbv_bits / 8 + 100);
    EXPECT_GT(bytes, decoded.vbv_bits / 8 * 0.8);
}

TEST(Modes, ABlackPictureBesideHugeOnesStaysBlack) {
    for (const char* mode : {"*CQ_MAXBITRATE 6", "*BITRATE 15000"}) {
        // A first frame that can't be fetched is black.
        Encode encode({.width = 352, .height = 288, .frames = 3, .noise = 255, .failing = {0}},
                      std::string("*PROFILE fast\n*GOP 3 1\n*MAXBITRATE 15000\n") + mode);
        encode.session.settings.frame_rate = 1;
        ASSERT_EQ(encode.run(), StatusCode::success);
        EXPECT_EQ(encode.reconstructed[0].luma()[0], black[0]) << mode;
    }
}

TEST(Modes, ARateThatCannotBeKeptEndsWithAWarning) {
    Encode encode({.width = 352, .height = 288, .frames = 200},
                  "*PROFILE fast\n*GOP 1 0\n*CQ_MAXBITRATE 31\n*MAXBITRATE 1");
    ASSERT_EQ(encode.run(), StatusCode::success);
    EXPECT_THAT(encode.errors.str(), testing::HasSubstr("VBV underflow"));
}

TEST(Modes, AZoneGetsItsShareOfTheBits) {
    Encode encode({.frames = 300, .noise = 30}, "*PROFILE fast\n*BITRATE 250\n*ZONE 1\n150 299 1.5");
    ASSERT_EQ(encode.run(), StatusCode::success);
    double rates[2] = {};
    for (const AcceptedGop& gop : encode.gops) rates[gop.first_picture >= 150] += gop.gop_bitrate * gop.decision.length;
    EXPECT_NEAR(rates[1] / rates[0], 1.5, 0.25);
}

// The first pass codes some of each GOP's pictures once more alongside the GOPs after it: what it records of the GOP
// stays that of its first coding, and what it learns is the same with threads and without. In GOPs of three pictures,
// the B picture that it codes is predicted from the GOP before. Where the plan will code finer than the first pass, at
// a high bitrate, it codes them there; where coarser than the probe's usual step, at a low one, it does so from the
// second GOP on.
TEST(Modes, TheFirstPassLearnsWhatEachGopCostsWhereThePlanCodes) {
    const SyntheticClip clip = {.frames = 60, .noise = 30, .cuts = {25}};
    for (const char* structure : {"*GOP 12 2", "*GOP 3 2"}) {
        for (const bool finer : {false, true}) {
            std::vector<int> threaded_probe_bits;
            for (const char* threads : {"*SMP", "*NOSMP"}) {
                SCOPED_TRACE(std::string(structure) + " " + threads + (finer ? " finer" : ""));
                Encode encode(clip, std::string("*PROFILE fast\n*BITRATE ") + (finer ? "3000" : "100") + "\n" +
                                        structure + "\n" + threads);
                std::vector<int64_t> coded_bits;
                encode.session.gop_observer = [&, recorded = encode.session.gop_observer](const Gop& gop) {
                    coded_bits.push_back(gop.picture_bits());
                    recorded(gop);
                };
                ASSERT_EQ(encode.run_pass1(), StatusCode::success);
                const std::vector<GopSize>& gops = encode.session.first_pass_sizes.gops;
                ASSERT_EQ(gops.size(), coded_bits.size());
                std::vector<int> probe_bits;
                for (size_t gop = 0; gop < gops.size(); ++gop) {
                    EXPECT_EQ(gops[gop].gop_pass1_bits, coded_bits[gop]);
                    if (finer) {
                        EXPECT_LT(gops[gop].gop_probe_base, 3.2f);
                        EXPECT_GT(gops[gop].gop_probe_bits, 1.2 * gops[gop].gop_pass1_bits);
                    } else {
                        EXPECT_TRUE(gop == 0 || gops[gop].gop_probe_base > probe_base_quantiser) << gop;
                        EXPECT_GT(gops[gop].gop_probe_bits, 0);
                        EXPECT_LT(gops[gop].gop_probe_bits, 0.8 * gops[gop].gop_pass1_bits);
                    }
                    probe_bits.push_back(gops[gop].gop_probe_bits);
                }
                if (threaded_probe_bits.empty()) threaded_probe_bits = probe_bits;
                EXPECT_EQ(probe_bits, threaded_probe_bits);
                ASSERT_EQ(encode.run(), StatusCode::success);
                expect_decodes_as_reconstructed(encode);
            }
        }
    }
}

// Profile normal's first pass takes its P and B pictures' levels from a dead zone, and records each GOP as though it
// had walked them: larger than it coded, by a part of those pictures, the same with threads and without. The first GOP
// with P or B pictures walks one of each type, and those of the GOPs after it, up to the fourth, grow as its did. A GOP
// of I pictures is recorded as coded.
TEST(Modes, TheFirstPassRecordsItsPredictedPicturesAtTheWalksSize) {
    const SyntheticClip clip = {.frames = 48, .noise = 30, .cuts = {25}};
    for (const char* structure : {"*GOP 12 2", "*GOP 12 0", "*GOP 3 2", "*GOP 1 0"}) {
        std::vector<int> threaded_sizes;
        for (const char* threads : {"*SMP", "*NOSMP"}) {
            SCOPED_TRACE(std::string(structure) + " " + threads);
            Encode encode(clip, std::string("*PROFILE normal\n*BITRATE 300\n") + structure + "\n" + threads);
            std::vector<std::array<int64_t, 4>> coded_bits;  // by picture type
            encode.session.gop_observer = [&, recorded = encode.session.gop_observer](const Gop& gop) {
                std::array<int64_t, 4>& bits = coded_bits.emplace_back();
                for (const PictureJob& job : gop.jobs) bits[static_cast<int>(job.type)] += job.context->picture_bits();
                recorded(gop);
            };
            ASSERT_EQ(encode.run_pass1(), StatusCode::success);
            const std::vector<GopSize>& gops = encode.session.first_pass_sizes.gops;
            ASSERT_EQ(gops.size(), coded_bits.size());
            ASSERT_GE(gops.size(), 4u);
            std::vector<int> sizes;
            double growth_rate = 0;  // of the first GOP with P or B pictures, where those alone grow
            for (size_t gop = 0; gop < gops.size(); ++gop) {
                const auto [none, i_bits, p_bits, b_bits] = coded_bits[gop];
                const int64_t growth = gops[gop].gop_pass1_bits - i_bits - p_bits - b_bits;
                if (p_bits + b_bits == 0) {
                    EXPECT_EQ(growth, 0) << gop;
                } else {
                    EXPECT_GT(growth, 0) << gop;
                    EXPECT_LT(growth, (p_bits + b_bits) / 4) << gop;
                }
                if ((b_bits == 0) != (p_bits == 0) && gop < 4) {
                    if (growth_rate == 0) growth_rate = static_cast<double>(growth) / (p_bits + b_bits);
                    EXPECT_NEAR(growth, growth_rate * (p_bits + b_bits), 2) << gop;
                }
                sizes.push_back(gops[gop].gop_pass1_bits);
            }
            if (threaded_sizes.empty()) threaded_sizes = sizes;
            EXPECT_EQ(sizes, threaded_sizes);
        }
    }
}

TEST(Modes, ChangedMatricesReachTheSecondPassAndTheDecoder) {
    const SyntheticClip clip = {.frames = 30, .noise = 20};
    Encode adaptive(clip, "*BITRATE 200\n*ADAPTIVEMATRIX\n*GOP 15 2");
    ASSERT_EQ(adaptive.run(), StatusCode::success);
    expect_decodes_as_reconstructed(adaptive);
    const std::vector<uint8_t> luma = clip.plane(20, 0);
    const AcceptedGop& gop = adaptive.gops.back();
    EXPECT_THAT(std::span(gop.matrices.intra_matrix).first(4), testing::ElementsAre(8, 8, 255, 22));
    EXPECT_NEAR(gop.matrices.nonintra_matrix[1], std::accumulate(luma.begin(), luma.end(), 0) / luma.size(), 1);
    EXPECT_EQ(gop.matrices.nonintra_matrix[2], 16 + gop.decision.gop_ratio_index);

    Encode dark(clip, "*BITRATE 50\n*LUMGAIN 4\n*MASK 44 0");
    ASSERT_EQ(dark.run(), StatusCode::success);
    expect_decodes_as_reconstructed(dark);
    EXPECT_EQ(dark.gops.back().matrices.nonintra_matrix[5], 8);
}

}  // namespace
}  // namespace movra
