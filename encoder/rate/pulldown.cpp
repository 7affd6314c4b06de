#include "encoder/rate/pulldown.h"

namespace movra {

GopPulldown pulldown_flags(PulldownState& state, int length) {
    // Top, bottom, top; bottom, top; bottom, top, bottom; top, bottom.
    constexpr std::array phase_flags = {3, 0, 2, 1};

    GopPulldown gop{.gop_start_field_count = state.pulldown_field_count};
    for (int offset = 0; offset < length; ++offset) {
        gop.picture_pulldown_flags[offset] = phase_flags[state.pulldown_phase];
        state.pulldown_field_count += gop.field_count(offset);
        state.pulldown_phase = (state.pulldown_phase + 1) % phase_flags.size();
    }
    return gop;
}

}  // namespace movra
