/*
 * Checks motion estimation on small scenes whose right answer is known beforehand. A test sets up
 * the references, then calls move() to replace a source macroblock by what a chosen motion
 * predicts from them, and then estimate(), after which the vectors, directions and f_codes are
 * read from the scene's context. The order matters, since move() predicts from the references as
 * they are at that moment. First-pass tests search from nothing; second-pass tests fill the side
 * vectors and directions of the records first, and the quantiser then decides whether these are
 * kept, refined or searched again.
 */
#include "encoder/motion/estimation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "encoder/motion/blocks.h"
#include "encoder/motion/prediction.h"
#include "encoder/motion/vectors.h"
#include "tests/encoder/motion/scene.h"

namespace movra {
namespace {

using enum EncoderProfile;

constexpr Geometry three_by_three(48, 48, ChromaFormat::yuv420);
// Of the nine macroblocks in raster order, the only one with neighbours on every side, so that
// vectors in all directions stay inside the picture.
constexpr int middle = 4;
constexpr Direction forward_only = {true, false}, backward_only = {false, true}, both = {true, true};
constexpr PassFlags first_pass = {.current_pass = 1}, second_pass = {.current_pass = 2, .writing_pass_flag = true};

// Fills the luma alone, from a function of column and row. The result is narrowed to a byte, so
// the function has to stay within 0 to 255 unless it means to wrap.
void paint(const Geometry& geometry, Picture& picture, auto luma) {
    for (int i = 0; i < geometry.luma_size; ++i) {
        picture.luma()[i] = static_cast<uint8_t>(luma(i % geometry.frame_width, i / geometry.frame_width));
    }
}

// Makes the source macroblock what this motion predicts.
void move(Scene& scene, int index, const Motion& motion) {
    const Position at = scene.geometry.mb_position(index);
    MacroblockSamples<uint8_t> prediction;
    MacroblockSamples<int16_t> residual;
    predict_macroblock(scene.settings, scene.job, at, motion, prediction, residual);
    // Only the 16 luma rows are copied, so the source keeps its chroma. The residual is filled by
    // the call but not used.
    for (int y = 0; y < 16; ++y) {
        std::copy_n(prediction.samples + 16 * y, 16,
                    sample_at(scene.source.planes.luma(), scene.geometry.frame_width, {at.x, at.y + y}));
    }
}

// The middle macroblock as the first pass recorded it for a second pass in `profile` at `quantiser`: vectors on both
// sides, and the direction that it chose.
MacroblockRecord& recorded_for_second_pass(Scene& scene, EncoderProfile profile, float quantiser, Direction chosen) {
    scene.settings.encoder_profile = profile;
    scene.job.quantiser_x1000 = static_cast<int>(1000 * quantiser);
    MacroblockRecord& record = scene.context.macroblocks[middle];
    // Both vectors are even and so lie on whole samples. The tests use {9, 5} and {3, 21}, half a
    // sample further on each axis, as motions that only refining can reach.
    record.side_fwd_halfpel = {8, 4};
    record.side_bwd_halfpel = {2, 20};
    record.direction = chosen;
    // The reference points into the scene, so a test can read the outcome from it after the
    // estimation.
    return record;
}

void estimate(Scene& scene, const PassFlags& pass) {
    (scene.job.type == PictureType::p ? estimate_p_motion : estimate_b_motion)(scene.settings, pass, scene.job);
}

TEST(Estimation, FCodesLeaveTwiceTheRange) {
    // A code f covers vectors up to 8 << (f - 1) half samples: 8 still fits code 1 and 9 needs 2.
    // The largest code, 9, ends at 8 << 8 = 2048, and beyond that the answer is 0.
    const std::pair<int, int> cases[] = {{0, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {2048, 9}, {2049, 0}};
    for (const auto& [largest, f_code] : cases) EXPECT_EQ(fcode_for_range(largest), f_code) << largest;
}

TEST(Estimation, FindsAPanToHalfASample) {
    for (const EncoderProfile profile : {fast, normal, best}) {
        Scene scene({80, 80, ChromaFormat::yuv420}, PictureType::p);
        scene.settings.encoder_profile = profile;
        // The waves stay between 8 and 248, so nothing wraps, and they are smooth, so the match
        // improves step by step towards the true vector.
        paint(scene.geometry, scene.forward.recon_planes,
              [](int x, int y) { return 128 + 60 * std::sin(x / 4.0) + 60 * std::sin(y / 3.0); });
        scene.source.planes = scene.forward.recon_planes;
        // In half samples: 4.5 to the right and 2 up. The odd component can only be found by the
        // half-sample step.
        const MotionVector pan = {9, -4};
        move(scene, 12, {forward_only, pan, {}});
        estimate(scene, first_pass);

        const MacroblockRecord& record = scene.context.macroblocks[12];
        EXPECT_EQ(record.fwd_halfpel, pan);
        // Profile best keeps the whole-sample vector on the side, doubled into half samples; the
        // others keep the final one.
        EXPECT_EQ(record.side_fwd_halfpel, profile == best ? doubled(record.fwd_fullpel) : pan);
        // 9 is past the 8 of code 1 and so needs 2, while 4 fits 1. The backward codes are 15,
        // which stands for a direction not in use.
        EXPECT_EQ(scene.context.f_codes.forward, (FCode{2, 1}));
        EXPECT_EQ(scene.context.f_codes.backward, (FCode{15, 15}));
    }
}

TEST(Estimation, StoredVectorsAreClamped) {
    // A ramp leads the search of a white block far beyond the limits. Held within them, the vector is refined from
    // there: half a sample on up the ramp.
    const struct {
        int width, height;
        MotionVector fullpel, halfpel;
    } cases[] = {{304, 16, {252, 0}, {505, 0}}, {16, 304, {0, 62}, {0, 125}}, {304, 32, {252, 0}, {505, 1}}};
    for (const auto& [width, height, fullpel, halfpel] : cases) {
        Scene scene({width, height, ChromaFormat::yuv420}, PictureType::p);
        // The brightest sample, at the far corner of 304 by 32, is (303 + 31) * 3 / 4 = 250. The
        // ramp thus stays below white and does not wrap, and going right or down does not make the
        // match worse.
        paint(scene.geometry, scene.forward.recon_planes, [](int x, int y) { return (x + y) * 3 / 4; });
        paint(scene.geometry, scene.source.planes, [](int, int) { return 255; });
        estimate(scene, first_pass);
        // The picture leaves room for 288 samples to the right or down, so the 252 and 62 are the
        // limits on the vectors and not the picture's edge. The half-sample step may still go one
        // further: 2 * 252 + 1 = 505.
        EXPECT_EQ(scene.context.macroblocks[0].fwd_fullpel, fullpel) << width << " x " << height;
        EXPECT_EQ(scene.context.macroblocks[0].fwd_halfpel, halfpel) << width << " x " << height;
    }
}

TEST(Estimation, EveryHalfSamplePositionIsFoundAtEveryEdge) {
    for (const auto& [width, height] : {std::pair(48, 48), {16, 48}, {48, 16}, {16, 16}}) {
        Scene scene({width, height, ChromaFormat::yuv420}, PictureType::p);
        scene.settings.encoder_profile = best;
        for (int index = 0; index < scene.geometry.mb_count; ++index) {
            for (int position = 0; position < 9; ++position) {
                // Counts through the 3 by 3 positions around the centre row by row: position 4 is
                // the zero vector and 5 is {1, 0}.
                const MotionVector vector = motion_vector(position % 3 - 1, position / 3 - 1);
                // Half a sample outwards would need samples beyond the edge. Macroblock 0 of 48 by
                // 48 keeps only the positions to the right and down, and a picture of 16 by 16
                // only the centre.
                if (!stays_inside(scene.geometry, scene.geometry.mb_position(index), vector)) continue;
                move(scene, index, {forward_only, vector, {}});
                estimate(scene, second_pass);
                EXPECT_EQ(scene.context.macroblocks[index].fwd_halfpel, vector)
                    << width << " x " << height << ", " << index;
            }
        }
    }
}

TEST(Estimation, BMacroblocksTakeTheBestDirectionThatIsOpenToThem) {
    const struct {
        EncoderProfile profile;
        int index;
        Direction truth;
        bool found;
    } cases[] = {{normal, middle, forward_only, true},
                 {normal, middle, backward_only, true},
                 {normal, middle, both, true},
                 {fast, middle, forward_only, true},
                 {fast, middle, both, false},
                 {normal, 3, backward_only, true},
                 {normal, 3, both, false}};
    for (const auto& [profile, index, truth, found] : cases) {
        Scene scene(three_by_three, PictureType::b);
        scene.settings.encoder_profile = profile;
        // With zero vectors the direction is all that tells the candidates apart.
        move(scene, index, {truth, {}, {}});
        estimate(scene, first_pass);
        const MacroblockRecord& record = scene.context.macroblocks[index];
        EXPECT_EQ(record.direction == truth, found);
        EXPECT_EQ(record.saved_direction, record.direction);
    }
}

TEST(Estimation, TiesGoToTheCentreThenToTheFirstSlotButInBPicturesToTheLast) {
    // Between the stripes of the references lies the grey of the source: all slots but those left and right match.
    for (const int contrast : {0, 20}) {
        for (const PictureType type : {PictureType::p, PictureType::b}) {
            Scene scene(three_by_three, type);
            scene.settings.encoder_profile = best;
            paint(scene.geometry, scene.source.planes, [](int, int) { return 100; });
            // With a contrast of 20 the rows alternate between 80 and 120. A vertical half-sample
            // step averages them to exactly 100, so the rows of slots above and below match, while
            // the centre and the slots left and right of it are off by 20.
            paint(scene.geometry, scene.forward.recon_planes,
                  [&](int, int y) { return y % 2 ? 100 + contrast : 100 - contrast; });
            scene.backward.recon_planes = scene.forward.recon_planes;
            estimate(scene, second_pass);

            const MacroblockRecord& record = scene.context.macroblocks[middle];
            // Without contrast all nine slots tie and the centre wins. With it six tie: a P
            // picture takes the first, {-1, -1}, and a B picture the last, {1, 1}.
            const int step = contrast == 0 ? 0 : type == PictureType::p ? -1 : 1;
            EXPECT_EQ(record.fwd_halfpel, motion_vector(step, step));
            // The two references are equal, so the directions tie as well, and the backward one
            // wins.
            EXPECT_EQ(record.direction, type == PictureType::b ? backward_only : Direction{});
        }
    }
}

TEST(Estimation, ProfileBestTriesPairsWhenItWrites) {
    for (const bool writing : {false, true}) {
        Scene scene(three_by_three, PictureType::b);
        scene.settings.encoder_profile = best;
        // Each side is off the centre by half a sample, on a different axis, so the exact match
        // appears only when both vectors are right together.
        const Motion truth = {both, {-1, 0}, {0, -1}};
        move(scene, middle, truth);
        estimate(scene, {.current_pass = 2, .writing_pass_flag = writing});
        const MacroblockRecord& record = scene.context.macroblocks[middle];
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Motion{record.direction, record.fwd_halfpel, record.bwd_halfpel} == truth), writing);
    }
}

// Profile best refines the restored vectors again on the final references, and the other profiles do where their step
// is four fifths of the first pass's or finer, in P and B pictures alike.
TEST(Estimation, TheSecondPassKeepsRestoredVectorsUnlessItRefinesThemAgain) {
    constexpr PictureType p = PictureType::p, b = PictureType::b;
    // The first pass's step is 4 here, so the bound of four fifths is 3.2: 3.1 refines and 3.3
    // does not. Profile best refines at 4 and 8 too.
    const struct {
        EncoderProfile profile;
        PictureType type;
        float quantiser;
        bool refines;
    } cases[] = {{fast, b, 4, false},     {fast, b, 3.1f, true},    {fast, p, 3.1f, true}, {fast, p, 3.3f, false},
                 {normal, b, 4, false},   {normal, b, 3.3f, false}, {normal, b, 3, true},  {normal, b, 1.5f, true},
                 {normal, p, 3.1f, true}, {normal, p, 5, false},    {best, b, 4, true},    {best, p, 8, true}};
    for (const auto& [profile, type, quantiser, refines] : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(profile) << " " << static_cast<int>(type) << " at "
                                        << quantiser);
        Scene scene(three_by_three, type);
        MacroblockRecord& record = recorded_for_second_pass(scene, profile, quantiser, both);
        // The truth is half a sample away from the recorded {8, 4} on both axes, so the vector
        // that comes out shows whether it was refined.
        move(scene, middle, {forward_only, {9, 5}, {}});
        estimate(scene, second_pass);

        EXPECT_EQ(record.fwd_halfpel, refines ? motion_vector(9, 5) : motion_vector(8, 4));
        if (type == p) continue;
        EXPECT_EQ(record.saved_direction, refines ? forward_only : both);
        // Refining moves the forward x from 8 to 9 and so its code from 1 to 2. The backward
        // vector {2, 20} needs 1 and 3, since 20 is more than the 16 of code 2. The last two codes
        // are the same with and without refining.
        EXPECT_EQ(scene.context.f_codes, (FCodes{{refines ? 2 : 1, 1}, {1, 3}, {1, 1}, {1, 3}}));
    }
}

// From twice the first pass's step on, profiles fast and normal search again on the final references, whatever the
// first pass recorded: they end where a first pass's search on them ends. Profile best refines its vectors.
TEST(Estimation, AtTwiceTheFirstPassStepTheVectorsAreSearchedAgain) {
    for (const EncoderProfile profile : {fast, normal, best}) {
        for (const PictureType type : {PictureType::p, PictureType::b}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(profile) << " " << static_cast<int>(type));
            // Builds a new scene on each call, so that the passes compared start from the same
            // samples and records and none sees the result of another.
            const auto estimated = [&](const PassFlags& pass, float quantiser) {
                Scene scene({80, 80, ChromaFormat::yuv420}, type);
                paint(scene.geometry, scene.forward.recon_planes,
                      [](int x, int y) { return 128 + 60 * std::sin(x / 4.0) + 60 * std::sin(y / 3.0); });
                scene.backward.recon_planes = scene.forward.recon_planes;
                scene.source.planes = scene.forward.recon_planes;
                scene.settings.encoder_profile = profile;
                scene.job.quantiser_x1000 = static_cast<int>(1000 * quantiser);
                // As the first pass records them: vectors that keep the block inside the picture.
                for (int index = 0; MacroblockRecord & record : scene.context.macroblocks) {
                    const Position at = scene.geometry.mb_position(index++);
                    // A vector that leaves the picture becomes zero: {8, 4} goes 4 samples to the
                    // right and 2 down, which the last column and the last row have no room for.
                    const auto inside = [&](MotionVector vector) {
                        return stays_inside(scene.geometry, at, vector) ? vector : MotionVector{};
                    };
                    record.side_fwd_halfpel = inside({8, 4});
                    record.side_bwd_halfpel = inside({2, 20});
                    record.direction = both;
                }
                move(scene, 12, {forward_only, {9, -4}, {}});
                estimate(scene, pass);
                return std::pair(scene.context.macroblocks[12].fwd_halfpel, scene.context.f_codes);
            };
            const auto searched = estimated(first_pass, 8);
            EXPECT_EQ(searched.first, motion_vector(9, -4));
            // Profile best refines from the recorded {8, 4}, too far from {9, -4} to arrive there,
            // so its result has to differ.
            EXPECT_EQ(estimated(second_pass, 8) == searched, profile != best);
            // 7.9 is just below twice the step of 4: no profile searches again, and the vector
            // stays near the recorded one.
            EXPECT_NE(estimated(second_pass, 7.9f).first, searched.first);
        }
    }
}

// Searching again, the search walks from the neighbours' vectors, and on noise it stops near them; the macroblock's own
// vector from the first pass, far from them, is kept where the search finds none better.
TEST(Estimation, SearchedAgainAMacroblockKeepsItsVectorWhereTheSearchFindsNoneBetter) {
    for (const PictureType type : {PictureType::p, PictureType::b}) {
        SCOPED_TRACE(static_cast<int>(type));
        Scene scene({80, 80, ChromaFormat::yuv420}, type);
        // Scrambles the position and keeps the top 8 bits, so neighbouring samples are unrelated
        // and give the search no slope to follow. The multiplication is unsigned, where wrapping
        // is well defined.
        paint(scene.geometry, scene.forward.recon_planes,
              [](int x, int y) { return (static_cast<unsigned>(x * 7919 + y * 104729) * 2654435761u) >> 24; });
        scene.backward.recon_planes = scene.forward.recon_planes;
        scene.source.planes = scene.forward.recon_planes;
        scene.settings.encoder_profile = normal;
        scene.job.quantiser_x1000 = 8000;
        // 10 samples to the left and 7 down. From macroblock 12, at 32, 32, this reaches 22, 39
        // and stays inside the picture of 80 by 80.
        const MotionVector far = {-20, 14};
        for (MacroblockRecord& record : scene.context.macroblocks) record.direction = forward_only;
        scene.context.macroblocks[12].side_fwd_halfpel = far;
        move(scene, 12, {forward_only, far, {}});
        estimate(scene, second_pass);
        // The match at this vector is exact, so whatever the search ends on cannot be better, and
        // the recorded vector has to come through.
        EXPECT_EQ(scene.context.macroblocks[12].fwd_halfpel, far);
    }
}

// Where the first pass predicted from one side, profiles fast and normal refine that side again and measure the other
// only at its own vector, so that either side may win; at half the first pass's step or finer they refine both, as
// profile best always does.
TEST(Estimation, TheSecondPassRefinesOnlyTheSideThatTheFirstPassChose) {
    const struct {
        EncoderProfile profile;
        float quantiser;
        Motion truth;
        // In the first two cases the side chosen before is refined from {2, 20} to {3, 21}, while
        // the forward vector stays at {8, 4}. In the fifth the truth {9, 5} is on the other side:
        // it is measured only at {8, 4}, misses, and the backward side wins. At 1.5, below half
        // the step of 4, both sides are refined and the same truth is found.
        Motion found;
    } cases[] = {{fast, 3, {backward_only, {}, {3, 21}}, {backward_only, {8, 4}, {3, 21}}},
                 {normal, 3, {backward_only, {}, {3, 21}}, {backward_only, {8, 4}, {3, 21}}},
                 {fast, 3, {forward_only, {8, 4}, {}}, {forward_only, {8, 4}, {}}},
                 {normal, 3, {forward_only, {8, 4}, {}}, {forward_only, {8, 4}, {}}},
                 {fast, 3, {forward_only, {9, 5}, {}}, {backward_only, {8, 4}, {}}},
                 {fast, 1.5f, {forward_only, {9, 5}, {}}, {forward_only, {9, 5}, {}}},
                 {normal, 1.5f, {forward_only, {9, 5}, {}}, {forward_only, {9, 5}, {}}},
                 {best, 3, {forward_only, {9, 5}, {}}, {forward_only, {9, 5}, {}}}};
    for (const auto& [profile, quantiser, truth, found] : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(profile) << " at " << quantiser << " from "
                                        << truth.forward.x << ", " << truth.backward.x);
        Scene scene(three_by_three, PictureType::b);
        MacroblockRecord& record = recorded_for_second_pass(scene, profile, quantiser, backward_only);
        move(scene, middle, truth);
        estimate(scene, second_pass);

        EXPECT_EQ(record.direction, found.direction);
        EXPECT_EQ(record.fwd_halfpel, found.forward);
        // If the truth is forward, the backward vector is refined against samples that it does not
        // match, and where it ends is not fixed by the case.
        if (truth.direction.use_backward) {
            EXPECT_EQ(record.bwd_halfpel, found.backward);
        }
    }
}

// The second pass may share a refining picture's rows out to threads: restored row by row from the bottom up, it ends
// as restored in raster order. Profile fast searches a picture again far coarser than the first pass, and profile
// normal at twice its step, in raster order.
TEST(Estimation, RowsRestoredApartEndAsInRasterOrder) {
    constexpr PictureType p = PictureType::p, b = PictureType::b;
    const struct {
        EncoderProfile profile;
        PictureType type;
        float quantiser;
        PassFlags pass;
        bool apart;
    } cases[] = {{best, p, 8, second_pass, true},    {best, b, 8, second_pass, true},
                 {normal, p, 3, second_pass, true},  {normal, b, 1.5f, second_pass, true},
                 {fast, b, 3, second_pass, true},    {fast, p, 3, second_pass, true},
                 {normal, b, 5, second_pass, false}, {fast, p, 8, second_pass, false},
                 {best, p, 8, first_pass, false},    {best, PictureType::i, 8, second_pass, false}};
    for (const auto& [profile, type, quantiser, pass, apart] : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(profile) << " " << static_cast<int>(type) << " at "
                                        << quantiser << " in pass " << pass.current_pass);
        // Both ways start from a new scene of the same kind and draw the records from its own
        // generator in the same order, so that only the order of the rows can make the results
        // differ.
        const auto restored = [&](bool in_rows) {
            Scene scene({80, 64, ChromaFormat::yuv420}, type);
            scene.settings.encoder_profile = profile;
            scene.job.quantiser_x1000 = static_cast<int>(1000 * quantiser);
            // Vectors that lie inside the picture, as the first pass records them.
            std::uniform_int_distribution<int> component(-6, 6);
            const auto vector_inside = [&](Position at) {
                // Draws again until the vector fits. The zero vector fits every macroblock, so the
                // loop comes to an end even in the corners.
                for (;;) {
                    const MotionVector vector = motion_vector(component(scene.random), component(scene.random));
                    if (stays_inside(scene.geometry, at, vector)) return vector;
                }
            };
            for (int index = 0; MacroblockRecord & record : scene.context.macroblocks) {
                const Position at = scene.geometry.mb_position(index++);
                record.side_fwd_halfpel = vector_inside(at);
                record.side_bwd_halfpel = vector_inside(at);
                record.direction = component(scene.random) > 0 ? forward_only : both;
            }
            if (in_rows) {
                for (int row = scene.geometry.mb_height - 1; row >= 0; --row)
                    restore_motion_rows(scene.settings, pass, scene.job, row, row + 1);
                // The codes depend on the vectors of the whole picture, so they are set once,
                // after the last row. In the other branch estimate() has to arrive at the same
                // ones.
                set_f_codes(scene.job);
            } else {
                estimate(scene, pass);
            }
            std::vector<Motion> motions;
            for (const MacroblockRecord& record : scene.context.macroblocks)
                motions.push_back({record.saved_direction, record.fwd_halfpel, record.bwd_halfpel});
            return std::pair(motions, scene.context.f_codes);
        };
        Scene scene(three_by_three, type);
        scene.settings.encoder_profile = profile;
        scene.job.quantiser_x1000 = static_cast<int>(1000 * quantiser);
        // Only the settings, the pass and the job are asked here, so no records need to be filled
        // for it.
        EXPECT_EQ(restores_rows_apart(scene.settings, pass, scene.job), apart);
        if (apart) {
            EXPECT_EQ(restored(true), restored(false));
        }
    }
}

// Also on every level, and whatever the context held before.
TEST(Estimation, NoVectorLeavesAPictureOfAnySize) {
    for (const auto& [width, height] : {std::pair(16, 16), {16, 64}, {64, 16}, {32, 32}, {80, 64}}) {
        for (const PassFlags& pass : {first_pass, second_pass}) {
            std::vector<Motion> on_first_level;
            for (const SimdLevel level : supported_levels()) {
                Scene scene({width, height, ChromaFormat::yuv420}, PictureType::b);
                scene.settings.encoder_profile = best;
                scene.settings.simd_level = level;
                for (int index = 0; MacroblockRecord & record : scene.context.macroblocks) {
                    const Position at = scene.geometry.mb_position(index++);
                    // Leaves whole-sample vectors in the records that differ from level to level.
                    // If the estimation read them before setting them, the results of the levels
                    // would differ.
                    record.fwd_fullpel = record.bwd_fullpel = motion_vector(static_cast<int>(level), -1);
                    // Into opposite corners.
                    record.side_fwd_halfpel = motion_vector(-2 * at.x, -2 * at.y);
                    // Forward leads to the top left macroblock and backward to the bottom right
                    // one, the furthest that stays inside. In 80 by 64, the macroblock at 16, 16
                    // gets {-32, -32} and {96, 64} in half samples.
                    record.side_bwd_halfpel =
                        motion_vector(2 * (scene.geometry.last_mb_x - at.x), 2 * (scene.geometry.last_mb_y - at.y));
                }
                estimate(scene, pass);

                std::vector<Motion> motions;
                for (int index = 0; const MacroblockRecord& record : scene.context.macroblocks) {
                    EXPECT_TRUE(stays_inside(scene.geometry, scene.geometry.mb_position(index), record.fwd_halfpel));
                    // The index is advanced here, in the second of the two checks, so that both
                    // look at the same macroblock.
                    EXPECT_TRUE(stays_inside(scene.geometry, scene.geometry.mb_position(index++), record.bwd_halfpel));
                    motions.push_back({record.direction, record.fwd_halfpel, record.bwd_halfpel});
                }
                // The MMX level sets the result that the others must equal, so it has to come
                // first among the supported levels: before it, the list to compare with is empty.
                if (level == SimdLevel::mmx) on_first_level = motions;
                EXPECT_EQ(motions, on_first_level);
            }
        }
    }
}

}  // namespace
}  // namespace movra
