#include "encoder/motion/sad_kernels.h"

namespace movra {
namespace {

template <class Vec>
int sad_bidir_16x16(const Block16& a, const Block16& b, const Block16& current) {
    const auto average = [&](int i) { return Vec::average8(Vec::load_aligned(&a[i]), Vec::load_aligned(&b[i])); };
    return sad_of<Vec>(average, current);
}

// The nine share each register of a and of the current block, a group of them at a time: the sums of five take five
// of SSE2's sixteen registers, and of three, three of MMX's eight. A group of all nine spills its sums; with AVX2's
// registers, twice as wide, that still costs less than loading a and the current block twice (27 ns against 35).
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

template <class Vec, int first = 0>
void sad_bidir_16x16_x9(const Block16& a, const BidirBlocks& b, const Block16& current, BidirSads& sads) {
    constexpr int count = std::min(Vec::bytes == 32 ? 9 : Vec::bytes == 16 ? 5 : 3, bidir_group - first);
    sad_bidir_group<Vec, first, count>(a, b, current, sads);
    if constexpr (first + count < bidir_group) sad_bidir_16x16_x9<Vec, first + count>(a, b, current, sads);
}

constexpr std::array<SadKernels, 5> members = {{
    {sad_16x16<Mmx>, sad_bidir_16x16<Mmx>, sad_bidir_16x16_x9<Mmx>},
    {sad_16x16<Sse2>, sad_bidir_16x16<Sse2>, sad_bidir_16x16_x9<Sse2>},
    {for_sse3<sad_16x16<Sse3>>, sad_bidir_16x16<Sse2>, sad_bidir_16x16_x9<Sse2>},
    {for_ssse3<sad_16x16<Ssse3>>, sad_bidir_16x16<Sse2>, sad_bidir_16x16_x9<Sse2>},
    {for_avx2<sad_16x16<Avx2>>, for_avx2<sad_bidir_16x16<Avx2>>, for_avx2<sad_bidir_16x16_x9<Avx2>>},
}};

}  // namespace

const SadKernels& sad_kernels(SimdLevel level) { return for_level(members, level); }

}  // namespace movra
