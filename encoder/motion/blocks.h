// How the kernels walk a block of samples: in raster order, a register at a time. One body thus serves every width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "encoder/base/geometry.h"
#include "encoder/base/simd.h"

namespace movra {

// A macroblock's luma without row gaps.
struct alignas(16) Block16 : std::array<uint8_t, 256> {};

template <class Sample>
Sample* sample_at(Sample* plane, ptrdiff_t stride, Position at) {
    return plane + at.y * stride + at.x;
}

// The samples from number `first` on of a block in a plane, 8 or 16 wide.
template <class Vec, int width>
typename Vec::Reg load_piece(const uint8_t* block, ptrdiff_t stride, int first) {
    const uint8_t* from = sample_at(block, stride, {first % width, first / width});
    return width == 8 ? Vec::load_rows8(from, stride) : Vec::load(from);
}

// Rows of 16 must be aligned.
template <class Vec, int width>
void store_piece(uint8_t* block, ptrdiff_t stride, int first, typename Vec::Reg samples) {
    uint8_t* to = sample_at(block, stride, {first % width, first / width});
    width == 8 ? Vec::store_rows8(to, stride, samples) : Vec::store_aligned(to, samples);
}

// How many macroblocks ahead of its own the coder of a macroblock, and the estimate of its motion, ask the caches for
// the samples of another: the motion of a picture is estimated before its rows are coded, and by then its source and
// references have left the caches. Reel, profile fast, one core: one or four ahead took 0.987 and 1.000 of the time
// that two took.
inline constexpr int prefetched_ahead = 2;

// Asks the caches for `height` rows from `first` on, ahead of their loads, or with `for_writing` of their stores: for
// the line of each row's first sample and, where `reach` is not 0, for that of the sample `reach` after it too. Inlined
// always: GCC takes a function that only prefetches for one without effect, and drops the calls to it.
template <int height, bool for_writing = false>
[[gnu::always_inline]] inline void prefetch_rows(const uint8_t* first, ptrdiff_t stride, int reach = 0) {
#pragma GCC unroll 17
    for (int y = 0; y < height; ++y, first += stride) {
        __builtin_prefetch(first, for_writing);
        if (reach) __builtin_prefetch(first + reach, for_writing);
    }
}

}  // namespace movra
