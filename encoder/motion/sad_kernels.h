// The measure of a match: the sum of the absolute differences between a 16 x 16 prediction and the current macroblock.
#pragma once

#include <algorithm>

#include "encoder/base/simd_level.h"
#include "encoder/motion/blocks.h"

namespace movra {

// Above every SAD, which is at most 255 x 256: stands for a position that was not measured.
inline constexpr int excluded_sad = 0xffffff;

// Finds the first of the smallest among up to 16 numbered SADs. Which one wins is too erratic for a branch, so the
// number rides in the low bits of a minimum.
class SmallestSad {
public:
    void offer(int number, int sad) { key_ = std::min(key_, sad << 4 | number); }
    int number() const { return key_ & 15; }
    int sad() const { return key_ >> 4; }

private:
    int key_ = excluded_sad << 4;
};

// From a pointer to the block's first sample.
using SadKernel = int (*)(const uint8_t* block, ptrdiff_t stride, const Block16& current);

// Nine blocks b, each averaged with the same block a, as the half-pel positions come.
inline constexpr int bidir_group = 9;
using BidirBlocks = std::array<Block16, bidir_group>;
using BidirSads = std::array<int, bidir_group>;

// The body of every 16 x 16 SAD. `prediction(i)` gives a register of predicted samples from number i on.
template <class Vec>
inline int sad_of(auto prediction, const Block16& current) {
    auto sum = Vec::zero();
#pragma GCC unroll 32
    for (int i = 0; i < 256; i += Vec::bytes) {
        sum = Vec::add32(sum, Vec::sad8(prediction(i), Vec::load_aligned(&current[i])));
    }
    const int sad = Vec::sum_sads(sum);
    Vec::finish();
    return sad;
}

// In the header so that the search can compile it inline at each level. Each row lies a small multiple of the stride
// from the first row or from the ninth, one address away from them (built with movra_row_address_options). AVX2's
// registers take two rows, which come in two loads but are measured in one: the upper row of each pair lies an even
// multiple of the stride from the first row or the ninth, and the lower as far from the second or the tenth, so that
// each load is a base and an offset.
template <class Vec>
inline int sad_16x16(const uint8_t* block, ptrdiff_t stride, const Block16& current) {
    const ptrdiff_t three = 3 * stride, five = 5 * stride, seven = 7 * stride;
    if constexpr (Vec::bytes == 32) {
        const uint8_t* const firsts[4] = {block, block + stride, block + 8 * stride, block + 9 * stride};
        const ptrdiff_t pairs[4] = {0, 2 * stride, 4 * stride, 2 * three};
        return sad_of<Vec>(
            [&](int i) {
                const int half = i / 128, pair = i / 32 % 4;
                return Vec::load_rows16(firsts[2 * half] + pairs[pair], firsts[2 * half + 1] + pairs[pair]);
            },
            current);
    } else {
        const uint8_t* halves[2] = {block, block + 8 * stride};
        const ptrdiff_t rows[8] = {0, stride, 2 * stride, three, 4 * stride, five, 2 * three, seven};
        return sad_of<Vec>([&](int i) { return Vec::load(halves[i / 128] + rows[i / 16 % 8] + i % 16); }, current);
    }
}

struct SadKernels {
    SadKernel sad_16x16;
    int (*sad_bidir_16x16)(const Block16& a, const Block16& b, const Block16& current);  // of (a + b + 1) / 2
    // The same of a with each of nine b, in one call.
    void (*sad_bidir_16x16_x9)(const Block16& a, const BidirBlocks& b, const Block16& current, BidirSads& sads);
};

const SadKernels& sad_kernels(SimdLevel level);

}  // namespace movra
