#include "encoder/motion/sad_kernels.h"

namespace movra {
namespace {

template <class Vec>
int sad_bidir_16x16(const Block16& a, const Block16& b, const Block16& current) {
    const auto average = [&](int i) { return Vec::average8(Vec::load_aligned(&a[i]), Vec::load_aligned(&b[i])); };
    return sad_of<Vec>(average, current);
}

// Nine bodies of the one above: a loop that shares the loads of a and of the current block between the nine holds too
// many sums for the registers.
template <class Vec>
void sad_bidir_16x16_x9(const Block16& a, const BidirBlocks& b, const Block16& current, BidirSads& sads) {
    for (int k = 0; k < bidir_group; ++k) sads[k] = sad_bidir_16x16<Vec>(a, b[k], current);
}

constexpr std::array<SadKernels, 4> members = {{
    {sad_16x16<Mmx>, sad_bidir_16x16<Mmx>, sad_bidir_16x16_x9<Mmx>},
    {sad_16x16<Sse2>, sad_bidir_16x16<Sse2>, sad_bidir_16x16_x9<Sse2>},
    {for_sse3<sad_16x16<Sse3>>, sad_bidir_16x16<Sse2>, sad_bidir_16x16_x9<Sse2>},
    {for_ssse3<sad_16x16<Ssse3>>, sad_bidir_16x16<Sse2>, sad_bidir_16x16_x9<Sse2>},
}};

}  // namespace

const SadKernels& sad_kernels(SimdLevel level) { return for_level(members, level); }

}  // namespace movra
