// What the stream's size needs of a GOP of the second pass, and its coding again where it misses that.
//
// Each GOP of the second pass answers the drift that the GOPs before it left, so a GOP's miss costs the stream's size
// only where it can no longer be answered: in the last GOP, and in a GOP whose miss the GOPs after it have no room
// under the maximum bitrate to make up. Where the bits fall many times faster than the step grows, a GOP's own miss is
// large: a still under light noise, coded just finer than a whole code whose next finer one costs three times as much,
// has GOPs of one kind come out at 84 to 125 % of their plan. So where the last GOP ends the stream beyond its plan by
// more than a small share of it, the GOP is coded again, coarser, and where that coding falls as far short, once more
// between the two; where it ends the stream short of its plan, finer. A GOP before the last that falls short of its
// aim is coded again as the last one is, finer, and one that ends beyond what the GOPs after it can give up, coarser.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "encoder/rate/fine_steps.h"
#include "encoder/rate/picture_quants.h"

namespace movra {

struct GopAim {
    int64_t bits;            // of its pictures: what the plan has left it
    int64_t tolerated_bits;  // a miss up to these stands
    float exponent;          // of the step, with which its bits are taken to fall until it has been coded twice
    int64_t tolerated_over_bits = std::numeric_limits<int64_t>::max();  // ... and so far over the aim
    std::optional<int64_t> bits_when_over = {};  // that it is coded again at beyond those; the aim where none
};

// `planned_total` are the plan's picture bits, `planned_bits` the GOP's share of them and `spent_bits` those of the
// GOPs before it. The GOP gives up at most a fifth of its share to answer the drift.
GopAim last_gop_aim(int64_t planned_total, int64_t planned_bits, int64_t spent_bits, float exponent);

// A GOP before the last misses for the stream's size only what the GOPs after it cannot make up, and they can spend
// beyond their plans only as far as the maximum bitrate leaves them room: interlaced footage at 7,500 kbit/s has
// nearly every GOP planned at 0.96 of the maximum, and its first GOP, planned by the model, came out at 0.71 of its
// plan: the run ended 0.6 to 1.3 % short. Such a GOP aims at what the plan has left it, less that room, up to the
// maximum; over its aim it stands as far as the GOPs after it can spend less, each down to the four fifths of its plan
// that the last GOP keeps, and beyond that it is coded again, coarser, at what leaves them their plans. Near the end of
// the stream they can make up little: film under heavy noise at 4,000 kbit/s (profile normal), whose bits fall there
// with the step to the power of about 10 where the plan has 2.5, had its last GOP but one, steered finer to make up
// 830,000 bits short, stand at 2.91 million where it aimed at 1.44 and its plan left it 2.40; the last GOP, planned
// at 1.27, could give up a quarter of a million of it, and the stream ended 1.05 % over. Short of its aim, each GOP's
// miss stays in the stream's size beside the others', so each is let miss only its own share, by its plan, of what the
// stream tolerates: grain at 7,500 kbit/s, whose clean GOPs came out short at their first GOPs' steps, had the 36 GOPs
// after them aim at the maximum and stand at 0.87 to 0.94 of it, within the tolerance of the last GOP, and ended 1 %
// short. `planned_cum` are the plan's picture bits up to and including each GOP, `most_bits` those that the maximum
// lets each GOP spend, and `spent_bits` the bits of the GOPs before this one.
GopAim aim_before_last(std::span<const int64_t> planned_cum, std::span<const int64_t> most_bits, int gop,
                       int64_t spent_bits, float exponent);

// The first GOP is coded before any GOP has shown how far the curves are off, and its curve, a chord from the first
// pass's step through a probe at the usual step, can put noise that falls into the dead zone beyond the probe far too
// coarse: the dark street under tape noise at 2,000 kbit/s (profile normal) had its first GOP planned at 24, where it
// spent 0.13 of its plan, while the GOPs after it coded at 14.6 to 15.7, and the stream made up what it missed finer.
// So where it falls short of half its plan, it is coded again at its plan, and stands between half and twice that.
// `aim` is its aim as a GOP before the last.
GopAim first_gop_aim(const GopAim& aim, int64_t planned_bits);

struct AimedCoding {
    PictureQuants quants;
    int64_t bits;                             // of its pictures
    MatrixSixteenths matrix_sixteenths = {};  // that it was coded with
};

// The quantisers at which the GOP, which came out at `coding`, meets the aim; none where the coding stands within the
// tolerance. Where it was coded before, at `before`, they lie on the straight line through the two codings, the
// logarithm of the size over that of the step; but where both codings split their rows between codes 1 and 2, whose
// steps lie an octave apart, and the aim lies between them, on the straight line of the size over the share of rows at
// each code, as a mixture of the two spends. The panned still under light noise (profile best, 4,000 kbit/s) had its
// last GOP at 17 sixteenths of code 2 spend 1.29 million bits, and with a quarter of its rows at code 1 4.49: code 1
// costs eleven times as much there, and the line of the logarithms put the third coding at 2.48 million where it aimed
// at 1.91, 1 % over the stream's size with no coding after it.
std::optional<PictureQuants> code_gop_again(const GopAim& aim, const AimedCoding& coding,
                                            const std::optional<AimedCoding>& before);

}  // namespace movra
