/*
 * Checks the database through which pass 1 hands its decisions to pass 2: that they survive the
 * round trip, how the first bytes are laid out, and what damage does. The first test copies the
 * picture contexts while pass 1 runs and compares them with those restored from the file. The
 * others open the file in the temp folder, after pass 1 and, for damage, before pass 2 reads it.
 */
#include "encoder/passes/pass_database.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "tests/encoder/passes/encode.h"

namespace movra {
namespace {

const test::SyntheticClip clip = {.frames = 12, .rate_numerator = 24, .noise = 25, .cuts = {8}};

auto recorded_fields(const MacroblockRecord& macroblock, PictureType type) {
    MacroblockRecord kept = type == PictureType::i ? MacroblockRecord{} : macroblock;
    if (type != PictureType::b) kept.side_bwd_halfpel = {};
    return std::tuple(macroblock.dct_type, macroblock.aq_class, kept.macroblock_type, kept.mb_class, kept.intra,
                      kept.skipped, kept.direction, kept.side_fwd_halfpel, kept.side_bwd_halfpel);
}

TEST(PassDatabase, GivesBackEveryDecision) {
    for (const std::string profile : {"normal", "best"}) {
        Encode encode({.width = 160, .height = 96, .frames = 14, .noise = 3, .cuts = {10}},
                      "*BITRATE 200\n*GOP 7 2\n*NOSCENE\n*AQ 2\n*INTERLACED\n*PROFILE " + profile);
        const EncSettings& settings = encode.session.settings;
        std::vector<ThreadContext> written;
        // Copies each context, in the order of the jobs, and replaces the recording observer.
        encode.session.gop_observer = [&](const Gop& gop) {
            for (const PictureJob& job : gop.jobs) written.push_back(*job.context);
        };
        ASSERT_EQ(encode.run_pass1(), StatusCode::success);

        RecordReader dbs = dbs_reader(encode.session.files.dbs);
        // Restoring indexes the contexts by offset within a GOP, so there must be as many as the
        // longest GOP has pictures, 7 here.
        std::vector<ThreadContext> contexts(7, ThreadContext(settings.geometry));
        // What the database doesn't carry stays as the context had it.
        const MotionVector estimated = {6, -4};
        for (ThreadContext& context : contexts) {
            for (MacroblockRecord& macroblock : context.macroblocks) macroblock.fwd_fullpel = estimated;
        }
        RecordedGop recorded;
        int skipped = 0;
        // The step relies on restore_gop() having set the GOP's length from what was read.
        for (Gop gop; gop.first_picture < 14; gop.first_picture += gop.length()) {
            dbs_read_gop(dbs, settings, gop.first_picture, encode.session.frame_ring, recorded);
            restore_gop(recorded, gop, contexts);
            for (int offset = 0; offset < gop.length(); ++offset)
                restore_macroblocks(recorded.pictures[offset], settings, contexts[offset]);
            for (int i = 0; i < gop.length(); ++i) {
                // `written` follows coding order and `contexts` display order. In a GOP coded 1 4
                // 2 3, the second picture coded is found at display offset 3.
                const ThreadContext &before = written[gop.first_picture + i],
                                    &after = contexts[gop.tables.display_offset(i)];
                EXPECT_EQ(after.pass1_picture_bytes, before.picture_bytes());
                EXPECT_TRUE(after.interlaced && after.alternate_scan);
                for (int mb = 0; mb < settings.geometry.mb_count; ++mb) {
                    ASSERT_EQ(recorded_fields(after.macroblocks[mb], gop.tables.type(i)),
                              recorded_fields(before.macroblocks[mb], gop.tables.type(i)));
                    ASSERT_EQ(after.macroblocks[mb].fwd_fullpel, estimated);
                    skipped += after.macroblocks[mb].skipped;
                }
            }
        }
        // Makes sure that the clip had skipped macroblocks for the comparison to cover.
        EXPECT_GT(skipped, 0);
    }
}

TEST(PassDatabase, BeginsWithTheFirstGopsHeader) {
    Encode encode(clip, "*BITRATE 100\n*GOP 4 2\n*FRAMES 0 3\n*PULLDOWN");
    ASSERT_EQ(encode.run_pass1(), StatusCode::success);
    const std::string file = test::read_file(encode.folder / "QV01.dbs");
    EXPECT_EQ(file.size(), 2 * 8192);
    // Length, B pictures, closed; order; types; offsets; pulldown flags; fields before. Behind the rows, a marker.
    EXPECT_EQ(file.substr(0, 23), std::string({4, 2, 1, 1, 4, 2, 3, 1, 3, 3, 2, 0, 1, 2, 3, 3, 0, 2, 1, 0, 0, 0, 0}));
    // Three bytes and five rows of four pictures make the 23, which puts the marker at byte 75.
    // The expected strings are built from lists because a literal would end at its first zero.
    EXPECT_EQ(file.substr(23 + 4 + 4 * 3 * 4, 4), std::string({0, 0, 1, 1}));
}

// The generator has its default seed, so each run of the test does the same damage.
TEST(PassDatabase, DamageIsAReadErrorOrHarmless) {
    std::mt19937 random;
    int errors = 0;
    for (int round = 0; round < 120; ++round) {
        Encode encode(clip, std::string("*BITRATE 100\n*GOP 6 2\n*PULLDOWN\n*LUMGAIN 1\n*NOSMP\n*PROFILE ") +
                                (round % 2 ? "best" : "normal"));
        ASSERT_EQ(encode.run_pass1(), StatusCode::success);
        const auto file = encode.folder / "QV01.dbs";
        // The last byte of the first 8192 that isn't zero. Taking the position modulo `used` keeps
        // the damage ahead of it, out of the zeros that follow.
        const size_t used = test::read_file(file).find_last_not_of('\0', 8191);
        // The temporary stream closes at the end of the statement, so the byte is in the file
        // before pass 2 opens it.
        std::fstream(file).seekp(random() % used).put(static_cast<char>(random()));
        if (round == 0) std::filesystem::resize_file(file, 8192);

        // Pass 1 has filled `gops`, so run() goes on with pass 2 and reads the damaged file. The
        // truncated file of round 0 must give an error: a success there falls to the other branch
        // and fails its assertion.
        if (const StatusCode code = encode.run(); code == StatusCode::success && round > 0) {
            expect_decodes_as_reconstructed(encode);
        } else {
            ASSERT_EQ(code, StatusCode::dbs_read_failed);
            ++errors;
        }
    }
    // Keeps the test from passing when damage is hardly ever noticed: more than a third of the 120
    // rounds must end in a read error.
    EXPECT_GT(errors, 40);
}

}  // namespace
}  // namespace movra
