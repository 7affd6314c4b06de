#include "encoder/motion/sad_kernels.h"

namespace movra {
namespace {

template <class Vec>
int sad_bidir_16x16(const Block16& a, const Block16& b, const Block16& current) {
    const auto average = [&](int i) { return Vec::average8(Vec::load_aligned(&a[i]), Vec::load_aligned(&b[i])); };
    return sad_of<Vec>(average, current);
}

// The nine share each register of a and of the current block, a group of them at a time: the sums of five take five
// of SSE2's sixteen registers, and of three, three of MMX's eight.
template <class Vec, int first, int count>
void sad_bidir_group(const Block16& a, const BidirBlocks& b, const Block16& current, BidirSads& sads) {
    typename Vec::Reg sums[count];
    for (int k = 0; k < count; ++k) sums[k] = Vec::zero();
    for (int i = 0; i < 256; i += Vec::bytes) {
        const auto from_a = Vec::load_aligned(&a[i]), from_current = Vec::load_aligned(&current[i]);
#pragma GCC unroll 9  // or else the compiler turns the loops about, and loads a and the current block nine times
        for (int k = 0; k < count; ++k) {
            const auto average = Vec::average8(Vec::load_aligned(&b[first + k][i]), from_a);
            sums[k] = Vec::add32(sums[k], Vec::sad8(average, from_current));
        }
    }
    for (int k = 0; k < count; ++k) sads[first + k] = Vec::sum_sads(sums[k]);
    Vec::finish();
}

// AVX2 takes all nine in one group, two SADs to a register of sums: the SAD of eight bytes is at most 2,040, so the
// sums of a 64-bit lane over the block's eight registers stay within its low 32 bits, and the next SAD takes the high
// 32. Nine registers of sums spilled; five leave room for the rest, and the block's loads go straight into the loop.
template <class Vec>
void sad_bidir_paired(const Block16& a, const BidirBlocks& b, const Block16& current, BidirSads& sads) {
    constexpr int registers = (bidir_group + 1) / 2;
    typename Vec::Reg sums[registers];
    for (int pair = 0; pair < registers; ++pair) sums[pair] = Vec::zero();
    for (int i = 0; i < 256; i += Vec::bytes) {
        const auto from_a = Vec::load_aligned(&a[i]), from_current = Vec::load_aligned(&current[i]);
        const auto sad = [&](int k) {
            return Vec::sad8(Vec::average8(Vec::load_aligned(&b[k][i]), from_a), from_current);
        };
#pragma GCC unroll 5
        for (int pair = 0; pair < registers; ++pair) {
            auto both = sad(2 * pair);
            if (2 * pair + 1 < bidir_group) both = Vec::bit_or(both, Vec::shift_left64(sad(2 * pair + 1), 32));
            sums[pair] = Vec::add32(both, sums[pair]);
        }
    }
    for (int pair = 0; pair < registers; ++pair) {
        const auto [low, high] = Vec::sum_sad_pair(sums[pair]);
        sads[2 * pair] = low;
        if (2 * pair + 1 < bidir_group) sads[2 * pair + 1] = high;
    }
    Vec::finish();
}

template <class Vec, int first = 0>
void sad_bidir_16x16_x9(const Block16& a, const BidirBlocks& b, const Block16& current, BidirSads& sads) {
    constexpr int count = std::min(Vec::bytes == 16 ? 5 : 3, bidir_group - first);
    sad_bidir_group<Vec, first, count>(a, b, current, sads);
    if constexpr (first + count < bidir_group) sad_bidir_16x16_x9<Vec, first + count>(a, b, current, sads);
}

constexpr std::array<SadKernels, 5> members = {{
    {sad_16x16<Mmx>, sad_bidir_16x16<Mmx>, sad_bidir_16x16_x9<Mmx>},
    {sad_16x16<Sse2>, sad_bidir_16x16<Sse2>, sad_bidir_16x16_x9<Sse2>},
    {for_sse3<sad_16x16<Sse3>>, sad_bidir_16x16<Sse2>, sad_bidir_16x16_x9<Sse2>},
    {for_ssse3<sad_16x16<Ssse3>>, sad_bidir_16x16<Sse2>, sad_bidir_16x16_x9<Sse2>},
    {for_avx2<sad_16x16<Avx2>>, for_avx2<sad_bidir_16x16<Avx2>>, for_avx2<sad_bidir_paired<Avx2>>},
}};

}  // namespace

const SadKernels& sad_kernels(SimdLevel level) { return for_level(members, level); }

}  // namespace movra
