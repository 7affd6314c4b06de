// The intakes fill the ring with the frames ahead of the GOP loop. That of the first pass also analyses them and
// decides the GOPs; that of the second checks that the source is still the same.
//
// A GOP loop makes its intake at its start and calls it with the number of frames that it has coded so far. The
// intake then fills every slot but that of the last of these, so a call may run on a thread of its own while the
// next GOP is coded. A call throws a Failure when a file fails or the run is to quit.
#pragma once

#include <limits>
#include <optional>

#include "encoder/base/run_control.h"
#include "encoder/input/frame_ring.h"
#include "encoder/input/gop_planner.h"
#include "encoder/input/lossless_file.h"
#include "encoder/input/scene_change.h"
#include "encoder/input/source.h"

namespace movra {

// All that an intake touches.
struct IntakeLinks {
    const EncSettings& settings;
    Source& source;
    FrameRing& ring;
    FrameTables& tables;
    platform::RecordFile& lossless_file;
    platform::TextFile& scd_file;
    Reporter& reporter;
    const RunControl& control;
};

struct Pass1Intake {
    explicit Pass1Intake(const IntakeLinks& linked_to);

    // Of the lossless file's record that is being filled. To be read between calls.
    int64_t lls_record_number() const { return lossless ? lossless->records.record_number() : 1; }

    IntakeLinks links;
    int frames_read = 0;
    SceneMetric metric;
    GopPlanner planner;
    std::optional<LosslessWriter> lossless;
};

struct Pass1IntakeRecord {
    int frames_coded = 0;
    bool two_decisions = false;
    int frame_cap = 0;           // the frames of the pass that are in no GOP yet
    GopDecision first_decision;  // out, with two_decisions only
    GopDecision next_decision;   // out: the last GOP that the call decided
};

// A pass uses one of these two forms throughout.
GopDecision read_ahead_pass1(Pass1Intake& intake, int frames_coded);
void read_ahead_pass1_thread(Pass1Intake& intake, Pass1IntakeRecord& record);

// Completes the lossless file.
void finish_pass1_intake(Pass1Intake& intake);

// A larger difference between a frame's two signatures is a large mismatch.
inline constexpr int small_mismatch_percent = 5;

// The frames whose signature is not that of the first pass.
struct Pass2IntakeRecord {
    std::optional<int> last_mismatch_signature;  // none when the last call met no such frame
    int mismatch_percent = 0;                    // of the last one
    int first_large_mismatch_frame = 0;
    int large_mismatch_count = 0;
    int small_mismatch_count = 0;
};

struct Pass2Intake {
    // Primes the lossless file's read window, and throws a Failure when it can't.
    explicit Pass2Intake(const IntakeLinks& linked_to);

    IntakeLinks links;
    int frames_read = 0;
    int frames_coded = -1;     // as the last call was told
    Pass2IntakeRecord record;  // to be read between calls
    std::optional<LosslessReader> lossless;
};

// Reads no further than frame `frame_end`. A call told the same frames coded as the one before it goes on from where
// that one stopped, and the record keeps what that one met.
void read_ahead_pass2(Pass2Intake& intake, int frames_coded, int frame_end = std::numeric_limits<int>::max());

}  // namespace movra
