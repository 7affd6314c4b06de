// An 8 x 8 block of 64 bytes against its place in a plane. In field order its rows are every other line from `at` on.
// These are too short to be worth a call, so all levels share one inline form.
#pragma once

#include <cstring>

#include "encoder/motion/blocks.h"

namespace movra {

template <int line_step>
inline int sad_8x8(const uint8_t* plane, int stride, Position at, const uint8_t* block) {
    const uint8_t* place = sample_at(plane, stride, at);
    Sse2::Reg sum = Sse2::zero();
#pragma GCC unroll 4
    for (int i = 0; i < 64; i += Sse2::bytes) {
        sum = Sse2::add32(sum, Sse2::sad8(load_piece<Sse2, 8>(place, line_step * stride, i), Sse2::load(block + i)));
    }
    return Sse2::sum_sads(sum);
}

template <int line_step>
inline void put_8x8(uint8_t* plane, int stride, Position at, const uint8_t* block) {
    uint8_t* place = sample_at(plane, stride, at);
#pragma GCC unroll 8
    for (int row = 0; row < 8; ++row) std::memcpy(sample_at(place, stride, {0, line_step * row}), block + 8 * row, 8);
}

inline constexpr auto sad_8x8_frame = sad_8x8<1>;
inline constexpr auto sad_8x8_field = sad_8x8<2>;
inline constexpr auto put_8x8_frame = put_8x8<1>;
inline constexpr auto put_8x8_field = put_8x8<2>;

}  // namespace movra
