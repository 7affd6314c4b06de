/*
 * Runs the intakes of both passes over synthetic clips and compares what reaches the ring with the
 * clip itself or with the other pass. Passes stands in for the GOP loop: an intake reads ahead and
 * decides a GOP, then code() copies that GOP's pictures out of the ring, and the number of copies
 * is the position in the pass. The first pass can run in a plain or a threaded form and leaves its
 * GOPs on record. The second pass walks through those GOPs, so it has to come after the first.
 */
#include "encoder/input/intake.h"

#include <gmock/gmock.h>

#include <future>
#include <numeric>

#include "tests/encoder/input/opened_source.h"
#include "tests/support/synthetic_clip.h"

namespace movra {
namespace {

using test::status_of, test::SyntheticClip;
using testing::ElementsAre;

// The part of a GOP loop that drives the intakes. Where the loop would code a GOP, its pictures are put on record.
struct Passes : test::OpenedSource {
    explicit Passes(const SyntheticClip& clip, const char* name = "a.avs") {
        open(clip.write(folder / name));
        lossless_file.create_temporary(folder / "QVtmp.lls");
    }

    IntakeLinks links() { return {settings, source, ring, tables, lossless_file, scd_file, reporter, control}; }

    // Each copy moves frames_coded() on by one, which is what ends the loop. The pictures are
    // copied because the ring's slots are used again for later frames. A length of 0 would code
    // nothing, so the loops of the first pass rely on every GOP having at least one frame.
    void code(int length) {
        for (int end = frames_coded() + length; frames_coded() < end;) {
            EXPECT_EQ(ring.slot_of(frames_coded()).picture_record.source_frame, settings.first_frame + frames_coded());
            pictures.push_back(ring.slot_of(frames_coded()).planes);
        }
    }

    // The ring and the tables are built from the settings as they are now, so a test has to change
    // its settings before this call. The threaded form finishes the intake itself.
    void first_pass() {
        Workers no_threads(0);
        ring = FrameRing(settings, no_threads);
        tables = FrameTables(settings);
        Pass1Intake intake(links());
        if (settings.smp_flag) return threaded_first_pass(intake);
        while (frames_left() > 0) code(gops.emplace_back(read_ahead_pass1(intake, frames_coded())).length);
        finish_pass1_intake(intake);
    }

    // The first call runs alone and yields two decisions, so that from then on the next GOP's
    // length is known before its coding starts. Each later call runs beside the coding of one GOP
    // and decides the one after it. With 100 frames and GOPs of 15, the first such call gets
    // frames_coded 15 and a frame_cap of 85 - 15 = 70.
    void threaded_first_pass(Pass1Intake& intake) {
        Pass1IntakeRecord record;
        record.two_decisions = true;
        record.frame_cap = frames_left();
        read_ahead_pass1_thread(intake, record);
        code(gops.emplace_back(record.first_decision).length);
        record.two_decisions = false;
        while (frames_left() > 0) {
            const int length = gops.emplace_back(record.next_decision).length;
            record.frames_coded = frames_coded();
            record.frame_cap = frames_left() - length;
            // The thread works on `record` until get() returns, so the length is taken out and the
            // inputs are set before it starts. get() also passes on an exception thrown in the
            // thread.
            auto thread = std::async(std::launch::async, [&] { read_ahead_pass1_thread(intake, record); });
            code(length);
            thread.get();
            // The last frame before this GOP must still be intact in the ring after the thread has
            // read ahead. After a first GOP of 15 that is frame 14; the index can't be negative,
            // as one GOP is already coded.
            EXPECT_EQ(ring.slot_of(record.frames_coded - 1).planes, pictures[record.frames_coded - 1]);
        }
        finish_pass1_intake(intake);
    }

    // The record as each call left it.
    std::vector<Pass2IntakeRecord> second_pass() {
        // This takes frames_coded() back to 0 and drops the first pass's pictures, so a test that
        // compares the passes has to save them beforehand.
        pictures.clear();
        Pass2Intake intake(links());
        std::vector<Pass2IntakeRecord> records;
        for (const GopDecision& gop : gops) {
            read_ahead_pass2(intake, frames_coded());
            records.push_back(intake.record);
            code(gop.length);
        }
        return records;
    }

    std::vector<int> closed_gop_starts() const {
        std::vector<int> starts;
        // Counts in frames of the source, not of the range, to match the cuts and chapters that
        // the tests give.
        for (int frame = settings.first_frame; const GopDecision& gop : gops) {
            if (gop.closed) starts.push_back(frame);
            frame += gop.length;
        }
        return starts;
    }

    int frames_coded() const { return static_cast<int>(pictures.size()); }
    int frames_left() const { return settings.frames_to_encode() - frames_coded(); }

    FrameRing ring;
    FrameTables tables;
    platform::RecordFile lossless_file;
    platform::TextFile scd_file;
    RunControl control;
    std::vector<GopDecision> gops;
    std::vector<Picture> pictures;
};

TEST(Pass1Intake, ReadsEveryFrameOnceAndClosesGopsAtCutsAndChapters) {
    constexpr int first = 700'000;
    const SyntheticClip clip = {.frames = first + 300, .cuts = {first + 1, first + 20, first + 27, first + 250}};
    for (bool threaded : {false, true}) {
        for (bool detect : {true, false}) {
            Passes run(clip);
            run.settings.smp_flag = threaded;
            run.settings.no_scd_flag = !detect;
            run.settings.first_frame = first;
            // Chapter 5 lies before the range and must have no effect. The one at 700,299 falls on
            // the last frame, which closes a GOP of its own but is missing from the list, as is
            // the start of the range.
            run.settings.chapter_map = {5, first + 100, first + 299};
            run.scd_file.open(run.folder / "scd.txt", platform::TextFile::Mode::replace);
            // Nothing here closes scd_file before it is read back, so the pass itself must have
            // written the list out.
            run.first_pass();

            ASSERT_EQ(run.frames_left(), 0);
            for (int index = 0; index < 300; ++index) {
                const std::vector<uint8_t> luma = clip.plane(first + index, 0);
                ASSERT_EQ(test::plane_of(run.pictures[index], run.settings.geometry, 0), luma) << index;
                // The table counts from the start of the range, so frame 700,000 has index 0.
                ASSERT_EQ(run.tables.frame_luma_sum[index], std::accumulate(luma.begin(), luma.end(), 0));
            }
            // The metric is still warming up at the first cut, and the last frame is never analysed.
            const std::string listed = test::read_file(run.folder / "scd.txt");
            if (detect) {
                EXPECT_THAT(run.closed_gop_starts(), ElementsAre(first, 700'020, 700'027, 700'100, 700'250, 700'299));
                EXPECT_EQ(listed, "  700020\r\n  700027\r\n  700100\r\n  700250\r\n");
            } else {
                EXPECT_THAT(run.closed_gop_starts(), ElementsAre(first, 700'100, 700'299));
                EXPECT_EQ(listed, "  700100\r\n");
            }
        }
    }
}

// The threaded form reads further ahead, but decides from the frames that the other one has analysed too.
TEST(Pass1Intake, BothFormsDecideTheSameGops) {
    const SyntheticClip clip = {.frames = 250, .noise = 30, .cuts = {3, 5, 40, 44, 120, 123, 230}};
    for (auto [length, b_frames] : {std::pair(2, 0), {2, 1}, {3, 0}, {4, 1}, {5, 1}, {15, 2}, {0, 0}}) {
        std::vector<std::tuple<int, int, bool, int>> decided[2];
        for (bool threaded : {false, true}) {
            Passes run(clip);
            // The pair with length 0 stands for automatic GOPs.
            run.settings.autogop_flag = length == 0;
            run.settings.gop_length = length;
            run.settings.b_frames = b_frames;
            run.settings.smp_flag = threaded;
            run.first_pass();
            for (const GopDecision& gop : run.gops)
                decided[threaded].emplace_back(gop.length, gop.b_pictures, gop.closed, gop.gop_ratio_index);
        }
        EXPECT_EQ(decided[false], decided[true]) << "GOP " << length << ", " << b_frames << " B";
    }
}

TEST(Intake, CoversShortRangesWithEveryGopLength) {
    for (int gop_length : {1, 2, 5, 36}) {
        for (int frames : {1, 2, 37, 111}) {
            Passes run({.width = 16, .height = 16, .frames = frames, .cuts = {9}});
            run.settings.autogop_flag = false;
            run.settings.gop_length = gop_length;
            // Keeps the B pictures below the GOP length: 0, 1, 3 and 3 for the four lengths.
            run.settings.b_frames = std::min(gop_length - 1, 3);
            run.settings.smp_flag = frames == 111;
            run.first_pass();
            EXPECT_EQ(run.frames_left(), 0);
            for (const GopDecision& gop : run.gops)
                EXPECT_THAT(gop.length, testing::AllOf(testing::Ge(1), testing::Le(gop_length)));
            const std::vector<Picture> first_time = run.pictures;
            run.second_pass();
            EXPECT_EQ(run.pictures, first_time);
        }
    }
}

TEST(Pass2Intake, CountsTheFramesThatHaveChanged) {
    const auto records_of = [](int change) {
        Passes run({.frames = 80, .changing = {40, 41, 42}, .change = change});
        run.settings.first_frame = 3;
        run.settings.shift_and_mask.picture_shift_lines = 8;  // must not touch the signature
        run.first_pass();
        return run.second_pass();
    };
    // Three frames read differently in the second pass. Changed by 3 they count as three small
    // mismatches, changed by 40 as none, yet blackened ones are expected among the small again.
    // The signature is still unset after the first call, set after the second and unset again at
    // the end, since the frames after 42 match.
    const auto slight = records_of(3), large = records_of(40), blackened = records_of(-255);
    EXPECT_FALSE(slight.front().last_mismatch_signature);
    EXPECT_TRUE(slight[1].last_mismatch_signature);
    EXPECT_THAT(slight.back(), testing::FieldsAre(std::nullopt, 3, 0, 0, 3));
    EXPECT_THAT(large.back(), testing::FieldsAre(std::nullopt, 32, 40, 3, 0));
    EXPECT_EQ(blackened.back().small_mismatch_count, 3);
}

// The threaded second pass reads its first GOP's frames before coding it, and the rest of the ring beside it.
TEST(Pass2Intake, ACallThatGoesOnKeepsWhatTheOneBeforeMet) {
    Passes run({.frames = 80, .changing = {2}, .change = 3});
    run.first_pass();
    Pass2Intake intake(run.links());
    read_ahead_pass2(intake, 0, 5);
    EXPECT_EQ(intake.frames_read, 5);
    // Same position as the call before, so this one goes on: it fills the ring up to one slot
    // short of its size and must keep the mismatch met at frame 2. The call at position 5 starts a
    // new round, which clears the signature but not the count.
    read_ahead_pass2(intake, 0);
    EXPECT_EQ(intake.frames_read, run.ring.ring_size - 1);
    EXPECT_TRUE(intake.record.last_mismatch_signature);
    read_ahead_pass2(intake, 5);
    EXPECT_FALSE(intake.record.last_mismatch_signature);
    EXPECT_EQ(intake.record.small_mismatch_count, 1);
}

TEST(Pass2Intake, NamesItsPassInAFetchErrorAndComparesNoFramesOfAProject) {
    // The clip is the same kind as elsewhere; the file's extension makes it a project. The failing
    // frame is reported once in each pass, and both passes still run to their end.
    Passes run({.failing = {7}}, "a.d2v");
    run.first_pass();
    EXPECT_THAT(run.second_pass().back(), testing::FieldsAre(std::nullopt, 0, 0, 0, 0));
    EXPECT_EQ(run.errors.str(), "Movra: pass 1, Avisynth error in frame 7\nMovra: pass 2, Avisynth error in frame 7\n");
}

TEST(Pass2Intake, TakesTheFirstPassesPicturesFromTheLosslessCopy) {
    const SyntheticClip clip = {.frames = 70, .noise = 20, .changing = {5, 60}};
    Passes run(clip);
    run.settings.lossless_flag = true;
    run.settings.shift_and_mask.picture_shift_lines = 2;
    run.first_pass();
    const std::vector<Picture> first_time = run.pictures;
    // A shift by 2 lines puts the clip's third line at the top. As the second pass must give equal
    // pictures, it must not shift the copy again.
    EXPECT_EQ(first_time[0].luma()[0], clip.plane(0, 0)[2 * clip.width]);
    // Frames 5 and 60 of the source have changed by now, so a single mismatch would show that the
    // source was read instead of the copy.
    EXPECT_THAT(run.second_pass().back(), testing::FieldsAre(std::nullopt, 0, 0, 0, 0));
    EXPECT_EQ(run.pictures, first_time);
}

TEST(Intake, StopsAtAQuitAndAtAFileThatFails) {
    Passes quitting({.failing = {0}});
    // The quit comes before the first fetch. Frame 0 would fail if it were fetched, so the empty
    // error text shows that it was not.
    quitting.control.request_quit();
    EXPECT_EQ(status_of([&] { quitting.first_pass(); }), StatusCode::aborted);
    EXPECT_EQ(quitting.errors.str(), "");

    Passes listing({.cuts = {10}});
    // On Linux this device opens normally but refuses every write for lack of space, so the
    // failure comes from the writing and not from the opening.
    listing.scd_file.open("/dev/full", platform::TextFile::Mode::replace);
    EXPECT_EQ(status_of([&] { listing.first_pass(); }), StatusCode::scd_write_failed);

    // Two frames don't fill a record, so it is the flush that fails.
    Passes copying({.frames = 2});
    copying.settings.lossless_flag = true;
    copying.lossless_file.create("/dev/full");
    EXPECT_EQ(status_of([&] { copying.first_pass(); }), StatusCode::lossless_write_failed);
    EXPECT_EQ(status_of([&] { copying.second_pass(); }), StatusCode::lossless_read_failed);
}

}  // namespace
}  // namespace movra
