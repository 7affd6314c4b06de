// The single-pass modes' three-picture window: two successive anchors and a B picture behind them are to fit the VBV
// buffer together.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "encoder/rate/first_pass_sizes.h"

namespace movra {

// What the window holds between two GOPs. A GOP starts with its I picture, which pushes the older anchor out.
struct AnchorWindow {
    PictureSize last_anchor = {0, PictureType::none};
};

// The byte limits for another coding of a GOP, when a window had to be shrunk; both are in coding order.
// A picture that may stay as it is has its own size as its limit.
std::optional<std::vector<int>> anchor_window_limits(const AnchorWindow& before, std::span<const PictureSize> gop,
                                                     int vbv_bytes);

// Moves on past an accepted GOP.
void commit_anchor_window(AnchorWindow& window, std::span<const PictureSize> gop);

}  // namespace movra
