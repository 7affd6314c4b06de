#include "encoder/motion/compensation_kernels.h"

#include <type_traits>

namespace movra {
namespace {

using enum Interpolation;

// Two samples side by side: their average, rounded up, and their xor, whose lowest bit is set where it was rounded.
template <class Reg>
struct Pair {
    Reg average;
    Reg rounded;
};

template <class Vec, class Reg>
Pair<Reg> pair_of(Reg a, Reg b) {
    return {Vec::average8(a, b), Vec::bit_xor(a, b)};
}

// (a + b + c + d + 2) / 4 without leaving bytes, from the pairs a, b and c, d. The average of two averages is one too
// high exactly when it was rounded up and one of them was too.
template <class Vec, class Reg>
Reg average_of_pairs(Pair<Reg> upper, Pair<Reg> lower) {
    const Reg either_rounded = Vec::bit_or(upper.rounded, lower.rounded);
    const Reg excess =
        Vec::bit_and(Vec::bit_and(either_rounded, Vec::bit_xor(upper.average, lower.average)), Vec::splat8(1));
    return Vec::sub_saturated8(Vec::average8(upper.average, lower.average), excess);
}

template <class Vec, class Reg>
Reg average_of_four(Reg a, Reg b, Reg c, Reg d) {
    return average_of_pairs<Vec>(pair_of<Vec>(a, b), pair_of<Vec>(c, d));
}

template <class Vec, int width, Interpolation mode>
typename Vec::Reg interpolated_piece(const uint8_t* block, ptrdiff_t stride, int first) {
    const auto at = [&](int right, int down) {
        return load_piece<Vec, width>(block + right, stride, first + down * width);
    };
    if constexpr (mode == copy) return at(0, 0);
    if constexpr (mode == h) return Vec::average8(at(0, 0), at(1, 0));
    if constexpr (mode == v) return Vec::average8(at(0, 0), at(0, 1));
    if constexpr (mode == hv) return average_of_four<Vec>(at(0, 0), at(1, 0), at(0, 1), at(1, 1));
}

// Calls `put(i, prediction)` for each register of predicted samples, from number i on. Where a register holds a row,
// the lower row of one is the upper row of the next: each row is read, and for hv paired, once.
template <class Vec, int width, int height, Interpolation mode>
void for_each_piece(const uint8_t* __restrict from, ptrdiff_t stride, auto put) {
    if constexpr (width == Vec::bytes && (mode == v || mode == hv)) {
        const auto row = [&](int y) {
            const uint8_t* at = sample_at(from, stride, {0, y});
            return mode == hv ? pair_of<Vec>(Vec::load(at), Vec::load(at + 1)) : Pair{Vec::load(at), Vec::zero()};
        };
        auto upper = row(0);
#pragma GCC unroll 16
        for (int y = 0; y < height; ++y) {
            const auto lower = row(y + 1);
            put(y * width,
                mode == hv ? average_of_pairs<Vec>(upper, lower) : Vec::average8(upper.average, lower.average));
            upper = lower;
        }
    } else {
#pragma GCC unroll 32
        for (int i = 0; i < width * height; i += Vec::bytes)
            put(i, interpolated_piece<Vec, width, mode>(from, stride, i));
    }
}

template <class Vec, int width, int height, Interpolation mode>
void mc_to_block(const uint8_t* __restrict from, ptrdiff_t stride, uint8_t* __restrict to) {
    for_each_piece<Vec, width, height, mode>(from, stride,
                                             [&](int i, auto prediction) { Vec::store_aligned(to + i, prediction); });
    Vec::finish();
}

// a - b, widened to 16 bits: its low and its high half.
template <class Vec, class Reg>
void differences(Reg a, Reg b, Reg& low, Reg& high) {
    const Reg zero = Vec::zero();
    low = Vec::sub16(Vec::interleave_low8(a, zero), Vec::interleave_low8(b, zero));
    high = Vec::sub16(Vec::interleave_high8(a, zero), Vec::interleave_high8(b, zero));
}

// Each pair of a and b, times 1 and -1, in one multiply-add.
template <>
[[gnu::target("ssse3")]] void differences<Ssse3>(__m128i a, __m128i b, __m128i& low, __m128i& high) {
    const __m128i signs = _mm_set1_epi16(0xff01);
    low = _mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), signs);
    high = _mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), signs);
}

// Keeps a register of predicted samples, from number i on, and its residual against the source block; adds the
// residual's squares to one of two sums, so that each add need not wait for the one before. The residual of a register
// takes two of `Wide`'s, or, where those are twice as wide as Vec's (AVX2's), one: each sample widened, not
// interleaved.
template <class Vec, int width, class Wide = Vec>
struct ResidualSink {
    using Reg = typename Vec::Reg;

    void operator()(int i, Reg prediction) {
        Vec::store_aligned(to + i, prediction);
        const Reg source_samples = load_piece<Vec, width>(source, stride, i);
        auto& sum = squares[i / Vec::bytes % 2];
        if constexpr (Wide::bytes == 2 * Vec::bytes) {
            const auto difference = Wide::sub16(Wide::widen8(source_samples), Wide::widen8(prediction));
            Wide::store_aligned(residual + i, difference);
            sum = Wide::add32(sum, Wide::multiply_add16(difference, difference));
        } else {
            Reg low, high;
            differences<Vec>(source_samples, prediction, low, high);
            Vec::store_aligned(residual + i, low);
            Vec::store_aligned(residual + i + Vec::bytes / 2, high);
            sum = Vec::add32(sum, Vec::add32(Vec::multiply_add16(low, low), Vec::multiply_add16(high, high)));
        }
    }
    int total() const { return Wide::sum32(Wide::add32(squares[0], squares[1])); }

    const uint8_t* source;
    ptrdiff_t stride;
    uint8_t* to;
    int16_t* residual;
    typename Wide::Reg squares[2] = {Wide::zero(), Wide::zero()};
};

template <class Vec, int width, int height, Interpolation mode, class Wide = Vec>
int mc_to_residual(const uint8_t* __restrict from, const uint8_t* source, ptrdiff_t stride, uint8_t* __restrict to,
                   int16_t* __restrict residual) {
    ResidualSink<Vec, width, Wide> sink{source, stride, to, residual};
    for_each_piece<Vec, width, height, mode>(from, stride, [&](int i, auto prediction) { sink(i, prediction); });
    const int sum = sink.total();
    Vec::finish();
    return sum;
}

template <class Vec, int width, int height, class Wide = Vec>
int avg_to_residual(const uint8_t* block_a, const uint8_t* block_b, const uint8_t* source, ptrdiff_t stride,
                    uint8_t* to, int16_t* residual) {
    ResidualSink<Vec, width, Wide> sink{source, stride, to, residual};
#pragma GCC unroll 32
    for (int i = 0; i < width * height; i += Vec::bytes)
        sink(i, Vec::average8(Vec::load_aligned(block_a + i), Vec::load_aligned(block_b + i)));
    const int sum = sink.total();
    Vec::finish();
    return sum;
}

// Compiled for `Target`'s level. AVX2 runs SSSE3's instructions in their three-operand forms, which spare the copies
// between registers, and widens the residual into its own registers.
template <class Vec, class Target = Vec>
struct Family {
    using Wide = std::conditional_t<std::is_same_v<Target, Avx2>, Avx2, Vec>;

    template <int width, int height>
    static constexpr BlockKernels kernels_of = {
        {compiled_for<Target, mc_to_block<Vec, width, height, copy>>,
         compiled_for<Target, mc_to_block<Vec, width, height, h>>,
         compiled_for<Target, mc_to_block<Vec, width, height, v>>,
         compiled_for<Target, mc_to_block<Vec, width, height, hv>>},
        {compiled_for<Target, mc_to_residual<Vec, width, height, copy, Wide>>,
         compiled_for<Target, mc_to_residual<Vec, width, height, h, Wide>>,
         compiled_for<Target, mc_to_residual<Vec, width, height, v, Wide>>,
         compiled_for<Target, mc_to_residual<Vec, width, height, hv, Wide>>},
        compiled_for<Target, avg_to_residual<Vec, width, height, Wide>>,
    };

    static constexpr CompensationKernels kernels = {kernels_of<16, 16>, kernels_of<8, 8>, kernels_of<8, 16>};
};

constexpr std::array members = {Family<Mmx>::kernels, Family<Sse2>::kernels, Family<Sse3>::kernels,
                                Family<Ssse3>::kernels, Family<Ssse3, Avx2>::kernels};

}  // namespace

const CompensationKernels& compensation_kernels(SimdLevel level) { return for_level(members, level); }

}  // namespace movra
