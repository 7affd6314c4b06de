// The decision on the next GOP, from the scores and complexities of the frames ahead.
#pragma once

#include <array>

#include "encoder/base/gop_decision.h"
#include "encoder/base/settings.h"

namespace movra {

inline constexpr int analysis_positions = 6 * longest_gop;

struct FrameScore {
    int scene_score = 0;
    int frame_complexity = 0;  // its difference to its successor, 0..640
};

struct GopPlanner {
    // Of the pass's `index`-th frame. Until that is analysed, its position holds what an earlier frame left there.
    FrameScore& score_of(int index) { return scores[index % position_count]; }
    const FrameScore& score_of(int index) const { return scores[index % position_count]; }

    std::array<FrameScore, analysis_positions> scores = {};
    int position_count = analysis_positions;  // those in use
    int gop_start = 0;                        // the index of the first frame that is in no GOP yet
    int gop_length_history = 0;               // the length decided last
};

// Decides the GOP at `gop_start`, from where on the pass has `frames_left` frames, and moves behind it.
GopDecision decide_gop(GopPlanner& planner, const EncSettings& settings, int frames_left);

}  // namespace movra
