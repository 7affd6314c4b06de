#include "encoder/coding/macroblock_trial.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

#include "encoder/coding/picture_coder.h"
#include "encoder/motion/prediction.h"
#include "tests/encoder/fixtures.h"

namespace movra {
namespace {

// A texture of every frequency, and over it each block of a macroblock a flat step of its own, from `luma` or
// `chroma` by turns, so that the blocks' levels differ from one macroblock to the next.
Picture stepped_texture(const Geometry& geometry, std::span<const int> luma, std::span<const int> chroma) {
    Picture picture(geometry);
    for (int plane = 0; plane < plane_count; ++plane) {
        const int width = geometry.plane_width(plane), block_width = plane ? 8 : 16;
        const std::span<const int> steps = plane ? chroma : luma;
        for (int i = 0; i < geometry.plane_size(plane); ++i) {
            // Raster index of the macroblock; as `block_width` divides the rows too, chroma
            // macroblocks are taken to be square, as in 4:2:0.
            const int x = i % width, y = i / width, macroblock = y / block_width * geometry.mb_width + x / block_width;
            const int block = plane ? 3 + plane : x % 16 / 8 + y % 16 / 8 * 2;
            const int texture = (x * 37 + y * 91 + x * y) % 41 - 20;
            // No clamp is needed: the texture stays within -20 to 20, so with this test's luma
            // steps of -30 to 40 samples run from 78 to 188. Luma block 2 of macroblock 5 takes
            // entry (15 + 2) % 5 = 2, which is -30. Neither 5 nor 7 divides 3, so a block's entry
            // moves on with each macroblock.
            picture[plane][i] = 128 + texture + steps[(3 * macroblock + block) % steps.size()];
        }
    }
    return picture;
}

// An intra trial that has a cost to beat may give up, but only where it would come to that cost or more, and what it
// gives then is a floor of its cost; below it, it codes as it would without one.
TEST(MacroblockTrial, AnIntraTrialGivesUpOnlyWhereItWouldCostItsCeilingOrMore) {
    EncSettings settings;
    settings.geometry = {64, 64, ChromaFormat::yuv420};
    constexpr int luma[] = {16, 24, -30, 40, 9}, chroma[] = {3, 2, 12, -2, 0, 3, -3};
    std::vector<RingSlot> sources{2, RingSlot(settings.geometry)};
    // A single zero step leaves the bare texture, so the P picture differs from its anchor by the
    // steps.
    sources[0].planes = stepped_texture(settings.geometry, std::array{0}, std::array{0});
    sources[1].planes = stepped_texture(settings.geometry, luma, chroma);
    std::vector<ThreadContext> contexts{2, ThreadContext(settings.geometry)};
    Workers workers{0};
    int given_up = 0, coded = 0;
    for (EncoderProfile profile : {EncoderProfile::normal, EncoderProfile::best}) {
        SCOPED_TRACE(static_cast<int>(profile));
        settings.encoder_profile = profile;
        const Quantisers quantisers(settings.base_matrices, profile);
        constexpr int code = 6;
        PictureJob anchor = {
            .source = &sources[0], .context = &contexts[0], .type = PictureType::i, .quantiser_x1000 = 1000 * code};
        // Must come before the trials, since the P picture's job names this context as its forward
        // reference; coded again for each profile, whose quantisers differ.
        code_picture({settings, {}, workers, quantisers}, anchor);

        const PictureJob job = {
            .source = &sources[1], .context = &contexts[1], .forward = &contexts[0], .type = PictureType::p};
        const PictureSyntax syntax = {
            .type = PictureType::p,
            .f_codes = {.forward = {1, 1}, .backward = {}, .side_forward = {}, .side_backward = {}},
            .interlaced = false,
            .alternate_scan = false,
            .intra_vlc_format = false,
            .dc_precision = settings.dc_precision,
            .block_count = block_count(settings.geometry),
            .mb_width = settings.geometry.mb_width};
        const std::vector<uint8_t> codes(settings.geometry.mb_count, code);
        const PassFlags pass;
        const PictureCoding picture = {settings, pass, quantisers, job, syntax, codes, full_detail, {}};
        BitWriter bits;
        const SliceWriter writer(bits, syntax, 0, code);
        for (int index = 0; index < settings.geometry.mb_count; ++index) {
            const Site site(picture, writer, index, code);
            Trial whole;
            ASSERT_TRUE(try_intra(site, whole));
            // At or below the full cost, giving up is allowed but not required; 1 and 100,000
            // above it, the trial has to finish.
            for (const Cost above : {-100'000, -1, 0, 1, 100'000}) {
                const Cost ceiling = whole.cost + above;
                Trial trial;
                if (!try_intra(site, trial, ceiling)) {
                    ASSERT_GE(whole.cost, ceiling) << index << ' ' << above;
                    // With the ceiling 1 below a full cost of 500, a trial that gives up may
                    // report only 499 or 500.
                    ASSERT_GE(trial.cost, ceiling) << index << ' ' << above;
                    ASSERT_LE(trial.cost, whole.cost) << index << ' ' << above;
                    ++given_up;
                    continue;
                }
                ++coded;
                ASSERT_EQ(trial.cost, whole.cost) << index << ' ' << above;
                for (int block = 0; block < syntax.block_count; ++block) {
                    ASSERT_EQ(trial.coded.blocks[block].dc_level, whole.coded.blocks[block].dc_level);
                    // Coefficients are compared by their length in bits, under the same table for
                    // both trials.
                    ASSERT_EQ(coded_bits(trial.coded.blocks[block], coefficient_table_zero),
                              coded_bits(whole.coded.blocks[block], coefficient_table_zero));
                }
            }
        }
    }
    // Without this, a trial that ignored its ceiling and always finished would pass.
    EXPECT_GT(given_up, 0);
    EXPECT_GT(coded, 0);
}

}  // namespace
}  // namespace movra
