// The last GOP of the second pass: no GOP after it takes up what it misses.
//
// Each GOP of the second pass answers the drift that the GOPs before it left, so a GOP's miss costs the stream's size
// only where it can no longer be answered, in the last GOP. Where the bits fall many times faster than the step grows,
// a GOP's own miss is large: a still under light noise, coded just finer than a whole code whose next finer one costs
// three times as much, has GOPs of one kind come out at 84 to 125 % of their plan. So where the last GOP ends the
// stream beyond its plan by more than a small share of it, the GOP is coded again, coarser, and where that coding
// falls as far short, once more between the two.
#pragma once

#include <cstdint>
#include <optional>

#include "encoder/rate/picture_quants.h"

namespace movra {

struct LastGopAim {
    int64_t bits;            // of its pictures: what the plan has left it
    int64_t tolerated_bits;  // a miss up to these stands
    float exponent;          // of the step, with which its bits are taken to fall until it has been coded twice
};

// `planned_total` are the plan's picture bits, `planned_bits` the GOP's share of them and `spent_bits` those of the
// GOPs before it. The GOP gives up at most a fifth of its share to answer the drift.
LastGopAim last_gop_aim(int64_t planned_total, int64_t planned_bits, int64_t spent_bits, float exponent);

struct LastGopCoding {
    PictureQuants quants;
    int64_t bits;  // of its pictures
};

// The quantisers at which the GOP, which came out at `coding`, meets the aim; none where the coding stands: it is
// within the tolerance, or short of the aim at its first coding. Where it was coded before, at `before`, they lie on
// the straight line through the two codings, the logarithm of the size over that of the step.
std::optional<PictureQuants> code_last_gop_again(const LastGopAim& aim, const LastGopCoding& coding,
                                                 const std::optional<LastGopCoding>& before);

}  // namespace movra
