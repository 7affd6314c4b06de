// 3:2 pulldown: the flags that show four frames as ten fields.
#pragma once

#include <array>

#include "encoder/base/gop_decision.h"
#include "encoder/base/mpeg2.h"

namespace movra {

// Runs on from GOP to GOP.
struct PulldownState {
    int pulldown_phase = 0;  // of the next picture, 0..3
    int pulldown_field_count = 0;
};

// As it stands here it is that of a GOP without pulldown.
struct GopPulldown {
    // Of the picture at a display position: 2 or 3.
    int field_count(int display_offset) const {
        return picture_pulldown_flags[display_offset] & repeat_first_field_flag ? 3 : 2;
    }

    std::array<int, longest_gop> picture_pulldown_flags{};  // in display order
    int gop_start_field_count = 0;                          // the fields shown before the GOP
};

GopPulldown pulldown_flags(PulldownState& state, int length);

}  // namespace movra
