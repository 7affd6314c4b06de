// Takes back a quantiser that has turned out far too coarse.
//
// The maximum-bitrate limiter expects a GOP's size to fall about as its quantisers rise, so that the GOP comes out at
// 0.93 to 0.98 of the maximum. That of grain falls several times faster, and a GOP can be left with a quarter of the
// bits that it should have had. A GOP of the second pass's plan is eased back from a tenth below: near the maximum the
// GOPs after it, which the drift correction would give those bits, are mostly near it as well.
#pragma once

#include <cstdint>
#include <optional>

#include "encoder/rate/picture_quants.h"

namespace movra {

struct GopCoding {
    PictureQuants quants;
    int64_t gop_bitrate;
};

struct RateAim {
    GopCoding too_large;
    float bitrate;
    float lowest_bitrate;  // that is still let pass
};

// `planned`: the GOP has a target of the second pass's plan.
RateAim aim_at_maximum(const GopCoding& too_large, int max_bitrate, bool planned);

// Quantisers between those of the two codings, when this one is below the aim's lowest bitrate.
std::optional<PictureQuants> ease_overshoot(const RateAim& aim, const GopCoding& coding);

}  // namespace movra
