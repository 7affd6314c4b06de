/*
 * Reads source frames into the ring ahead of the coder, for both passes. The first pass analyses
 * each frame, scores its predecessor once the two can be compared, and then lets the planner
 * decide one or two GOPs from the scores. The second pass reads the same frames again without
 * analysing them; for a script it compares their signatures with those noted the first time. With
 * the lossless file, the first pass stores the pictures and the second takes them from there
 * instead of the source. Both passes count in frames_read and stop where the next read would
 * overwrite the last coded picture.
 */
#include "encoder/input/intake.h"

#include <algorithm>
#include <utility>

#include "encoder/base/fields.h"
#include "encoder/base/numbers.h"
#include "encoder/input/analysis.h"
#include "encoder/input/picture_borders.h"

namespace movra {
namespace {

// How many frames of the pass can have been read without overwriting the last picture that was coded.
int frames_in_reach(const IntakeLinks& links, int frames_coded) {
    // With a ring of 24 and 10 frames coded, reading stops after 33 frames. The next, index 33,
    // would fall into slot 9, that of the last coded picture.
    return std::min(links.settings.frames_to_encode(), frames_coded + links.ring.ring_size - 1);
}

// Only a script can give other frames the second time.
bool is_script(const IntakeLinks& links) { return links.source.input_type == InputType::script; }

void read_and_analyse(Pass1Intake& intake, int index) {
    const IntakeLinks& links = intake.links;
    const EncSettings& settings = links.settings;
    RingSlot& slot = links.ring.slot_of(index);
    slot.picture_record.source_frame = settings.first_frame + index;
    fetch_frame(links.source, settings, slot.picture_record.source_frame, slot.planes, 1, links.reporter);
    // Taken before the shift and mask, as in the second pass, so that the two signatures compare
    // the same stage.
    if (is_script(links)) links.tables.source_signature[index] = signature_of(slot.planes, settings);
    // Stores the picture as fetched: the second pass applies the shift and mask itself after
    // reading it back.
    if (intake.lossless) lossless_write(*intake.lossless, slot.planes, settings.geometry, settings.simd_level);
    shift_and_mask_picture(slot.planes, settings.geometry, settings.shift_and_mask);
    // Frame 0 is compared with itself, so its SADs are 0. For the others, the previous picture has
    // been shifted and masked as well.
    analyse_picture(slot, links.ring.slot_of(std::max(index - 1, 0)).planes, settings);
    links.tables.frame_luma_sum[index] = slot.picture_record.luma_sum;
}

// For a frame whose successor is in the ring.
void decide_scene(Pass1Intake& intake, int index) {
    const IntakeLinks& links = intake.links;
    const PictureRecord& frame = links.ring.slot_of(index).picture_record;
    const PictureRecord& successor = links.ring.slot_of(index + 1).picture_record;
    // The successor's record holds the SADs between the two pictures, since each is measured
    // against the one before.
    const DifferenceMeasures measures = difference_measures(successor, links.settings.geometry);
    int score = links.settings.no_scd_flag ? 0 : scene_change_metric(intake.metric, frame, successor, measures);
    // The order sets the priority: a field-heavy frame loses its score, but a chapter still makes
    // its mark, even with scene detection off.
    if (frame.field_heavy) score = 0;
    if (links.settings.chapter_map.contains(frame.source_frame)) score = chapter_score;
    // Replaces both values, so nothing of the earlier frame at this position remains. The
    // complexity is kept even when the score was forced to 0.
    intake.planner.score_of(index) = {score, complexity_of(measures)};
    if (score >= scene_cut_score && !links.scd_file.write_line(integer_field(frame.source_frame, 8)))
        throw Failure{StatusCode::scd_write_failed};
}

void fill_ring(Pass1Intake& intake, int frames_coded) {
    const EncSettings& settings = intake.links.settings;
    while (intake.frames_read < frames_in_reach(intake.links, frames_coded)) {
        intake.links.control.checkpoint();
        const int index = intake.frames_read++;
        read_and_analyse(intake, index);
        if (index > 0) decide_scene(intake, index - 1);
        // The last frame has no successor, so only a chapter can make it a cut.
        if (intake.frames_read == settings.frames_to_encode()) {
            const bool is_chapter = settings.chapter_map.contains(settings.last_frame);
            // Sets the score alone. The complexity here may be an earlier frame's, which is
            // harmless because the planner takes the last frame's as 0.
            intake.planner.score_of(index).scene_score = is_chapter ? chapter_score : 0;
        }
    }
}

void check_signature(Pass2IntakeRecord& record, int frame, int signature, int first_signature) {
    if (signature == first_signature) return;
    const auto change = static_cast<float>(100 * std::abs(signature - first_signature));
    record.last_mismatch_signature = signature;
    // Relative to the new signature: from 1000 to 1250 is 25000 / 1250 = 20 percent. A new
    // signature of 0 would divide by zero, so it counts as 0 percent.
    record.mismatch_percent = signature == 0 ? 0 : nint(change / static_cast<float>(signature));
    if (record.mismatch_percent <= small_mismatch_percent) {
        ++record.small_mismatch_count;
    } else if (record.large_mismatch_count++ == 0) {
        // The count is tested before it is raised, so later large mismatches leave this frame
        // number alone.
        record.first_large_mismatch_frame = frame;
    }
}

void read_again(Pass2Intake& intake, int index) {
    const IntakeLinks& links = intake.links;
    const EncSettings& settings = links.settings;
    RingSlot& slot = links.ring.slot_of(index);
    const int frame = settings.first_frame + index;
    // The file is read in the order it was written, one picture per frame, so frames must not be
    // skipped. These are the first pass's own pictures and need no signature check.
    if (intake.lossless) {
        lossless_read(*intake.lossless, slot.planes, settings.geometry, settings.simd_level);
    } else {
        fetch_frame(links.source, settings, frame, slot.planes, 2, links.reporter);
        if (is_script(links))
            check_signature(intake.record, frame, signature_of(slot.planes, settings),
                            links.tables.source_signature[index]);
    }
    shift_and_mask_picture(slot.planes, settings.geometry, settings.shift_and_mask);
    slot.picture_record.source_frame = frame;
    // The slot's figures belong to whatever frame was analysed in it last, not to the planes just
    // read.
    slot.picture_record.analysed = false;
}

}  // namespace

Pass1Intake::Pass1Intake(const IntakeLinks& linked_to) : links(linked_to) {
    if (links.settings.lossless_flag) lossless.emplace(links.lossless_file, links.settings.geometry);
}

GopDecision read_ahead_pass1(Pass1Intake& intake, int frames_coded) {
    // Scores share the ring's cycle here: a position is reused when its frame's slot is.
    intake.planner.position_count = intake.links.ring.ring_size;
    Pass1IntakeRecord record;
    record.frames_coded = frames_coded;
    // The planner counts the frames left from its gop_start, so the frames coded must end exactly
    // where the next GOP begins.
    record.frame_cap = intake.links.settings.frames_to_encode() - frames_coded;
    read_ahead_pass1_thread(intake, record);
    return record.next_decision;
}

void read_ahead_pass1_thread(Pass1Intake& intake, Pass1IntakeRecord& record) {
    // Must come first, because the planner reads the scores that this leaves.
    fill_ring(intake, record.frames_coded);
    int frames_left = record.frame_cap;
    if (record.two_decisions) {
        record.first_decision = decide_gop(intake.planner, intake.links.settings, frames_left);
        // The first decision has already moved gop_start, so the count must shrink with it: 100
        // frames less a GOP of 18 leave 82 for the second.
        frames_left -= record.first_decision.length;
    }
    record.next_decision = decide_gop(intake.planner, intake.links.settings, frames_left);
}

void finish_pass1_intake(Pass1Intake& intake) {
    if (intake.lossless) intake.lossless->records.flush_twice();
}

Pass2Intake::Pass2Intake(const IntakeLinks& linked_to) : links(linked_to) {
    if (links.settings.lossless_flag) lossless.emplace(links.lossless_file, links.settings.geometry);
}

void read_ahead_pass2(Pass2Intake& intake, int frames_coded, int frame_end) {
    // Stores the new count and compares the old one. A mismatch is thus forgotten once coding has
    // moved on, but kept when the call is repeated for the same count.
    if (std::exchange(intake.frames_coded, frames_coded) != frames_coded) intake.record.last_mismatch_signature.reset();
    // frame_end is exclusive. If that many frames have been read already, nothing happens.
    while (intake.frames_read < std::min(frames_in_reach(intake.links, frames_coded), frame_end)) {
        intake.links.control.checkpoint();
        read_again(intake, intake.frames_read++);
    }
}

}  // namespace movra
