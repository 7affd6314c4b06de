// A motion vector as its difference to a predictor: ISO/IEC 13818-2 clause 7.6.3.1.
// The stream and the pass database code their vectors alike.
#pragma once

#include <cstdlib>

#include "encoder/coding/vlc_tables.h"

namespace movra {

// Into the range of the f_code, -16f..16f-1.
constexpr int wrapped_component(int value, int f_code) {
    const int half_range = 8 << f_code;
    return ((value + half_range) & (2 * half_range - 1)) - half_range;
}

// `bits` is a BitWriter, or something that only counts.
void put_vlc(auto& bits, Vlc vlc) { bits.putbits(vlc.code, vlc.length); }

void putmv(auto& bits, int component, int predictor, int f_code) {
    const int delta = wrapped_component(component - predictor, f_code);
    if (delta == 0) return put_vlc(bits, motion_codes[0]);
    const int r_size = f_code - 1, size = std::abs(delta) - 1;
    const Vlc vlc = motion_codes[(size >> r_size) + 1];
    const int motion_residual = size & ((1 << r_size) - 1);
    bits.putbits((vlc.code << 1 | (delta < 0)) << r_size | motion_residual, vlc.length + 1 + r_size);
}

// Inline: out of line, as a count that keeps a header's vectors apart made it, profile fast took 0.3 % more
// instructions.
[[gnu::always_inline]] inline void put_motion_vector(auto& bits, MotionVector vector, MotionVector predictor,
                                                     FCode f_code) {
    putmv(bits, vector.x, predictor.x, f_code.horizontal);
    putmv(bits, vector.y, predictor.y, f_code.vertical);
}

// The vector predictors along a row of macroblocks: clause 7.6.3.4.
struct VectorPredictors {
    // After a macroblock with these flags and vectors. A skipped one has no flags in a P picture.
    void advance(PictureType picture, uint8_t macroblock_type, MotionVector used_forward, MotionVector used_backward) {
        if (macroblock_type & mb_forward) forward = used_forward;
        if (macroblock_type & mb_backward) backward = used_backward;
        if (macroblock_type & mb_intra || (picture == PictureType::p && !(macroblock_type & mb_forward))) *this = {};
    }

    MotionVector forward, backward;
};

constexpr uint8_t motion_flags(Direction direction) {
    return (direction.use_forward ? mb_forward : 0) | (direction.use_backward ? mb_backward : 0);
}

}  // namespace movra
