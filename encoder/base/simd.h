// The vector types that kernel templates are written over. Each names the same operations for one instruction set.
// A suffix gives the width of the lanes in bits.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace movra {

// 64-bit registers, with the integer instructions that came with SSE. Nothing needs to be aligned.
struct Mmx {
    using Reg = __m64;
    static constexpr int bytes = 8;

    static Reg load(const void* from) {
        Reg value;
        std::memcpy(&value, from, bytes);
        return value;
    }
    static Reg load_aligned(const void* from) { return load(from); }
    static void store_aligned(void* to, Reg value) { std::memcpy(to, &value, bytes); }
    // Of the 32-bit lanes that interleave_low16 and interleave_high16 of the same registers give, or that lane by lane
    // ops make of them: all of them, in the order of the 16-bit lanes that they come from.
    static void store_pairs(void* to, Reg low, Reg high) {
        store_aligned(to, low);
        store_aligned(static_cast<char*>(to) + bytes, high);
    }
    static void store_halves(void* low, void* high, Reg value) {
        const int halves[] = {_mm_cvtsi64_si32(value), _mm_cvtsi64_si32(_mm_unpackhi_pi32(value, value))};
        std::memcpy(low, &halves[0], bytes / 2);
        std::memcpy(high, &halves[1], bytes / 2);
    }

    // As many rows of eight bytes as a register holds.
    static Reg load_rows8(const uint8_t* from, ptrdiff_t) { return load(from); }
    static void store_rows8(uint8_t* to, ptrdiff_t, Reg value) { store_aligned(to, value); }

    static Reg zero() { return _mm_setzero_si64(); }
    static Reg splat8(char value) { return _mm_set1_pi8(value); }
    static Reg splat16(short value) { return _mm_set1_pi16(value); }
    static Reg splat32(int value) { return _mm_set1_pi32(value); }

    static Reg bit_and(Reg a, Reg b) { return _mm_and_si64(a, b); }
    static Reg bit_or(Reg a, Reg b) { return _mm_or_si64(a, b); }
    static Reg bit_xor(Reg a, Reg b) { return _mm_xor_si64(a, b); }

    static Reg sub_saturated8(Reg a, Reg b) { return _mm_subs_pu8(a, b); }
    static Reg add16(Reg a, Reg b) { return _mm_add_pi16(a, b); }
    static Reg sub16(Reg a, Reg b) { return _mm_sub_pi16(a, b); }
    static Reg add32(Reg a, Reg b) { return _mm_add_pi32(a, b); }
    static Reg sub32(Reg a, Reg b) { return _mm_sub_pi32(a, b); }
    static Reg shift_right_signed32(Reg a, int bits) { return _mm_srai_pi32(a, bits); }
    static Reg shift_left16(Reg a, int bits) { return _mm_slli_pi16(a, bits); }
    static Reg shift_right16(Reg a, int bits) { return _mm_srli_pi16(a, bits); }
    static Reg max_signed16(Reg a, Reg b) { return _mm_max_pi16(a, b); }
    static Reg min_signed16(Reg a, Reg b) { return _mm_min_pi16(a, b); }
    static Reg greater_signed16(Reg a, Reg b) { return _mm_cmpgt_pi16(a, b); }
    static Reg abs16(Reg a) { return max_signed16(a, sub16(zero(), a)); }
    // `a`, negated where `b` is negative; where `b` is 0, either.
    static Reg with_sign16(Reg a, Reg b) {
        const Reg sign = greater_signed16(zero(), b);
        return sub16(bit_xor(a, sign), sign);
    }
    static Reg multiply_high_unsigned16(Reg a, Reg b) { return _mm_mulhi_pu16(a, b); }
    static Reg multiply_low16(Reg a, Reg b) { return _mm_mullo_pi16(a, b); }
    static Reg average8(Reg a, Reg b) { return _mm_avg_pu8(a, b); }
    static Reg sad8(Reg a, Reg b) { return _mm_sad_pu8(a, b); }
    static Reg multiply_add16(Reg a, Reg b) { return _mm_madd_pi16(a, b); }
    static Reg low_bytes16(Reg a) { return _mm_and_si64(a, splat16(0xFF)); }
    static Reg high_bytes16(Reg a) { return _mm_srli_pi16(a, 8); }

    static Reg interleave_low8(Reg a, Reg b) { return _mm_unpacklo_pi8(a, b); }
    static Reg interleave_high8(Reg a, Reg b) { return _mm_unpackhi_pi8(a, b); }
    static Reg interleave_low16(Reg a, Reg b) { return _mm_unpacklo_pi16(a, b); }
    static Reg interleave_high16(Reg a, Reg b) { return _mm_unpackhi_pi16(a, b); }
    static Reg pack_signed32(Reg low, Reg high) { return _mm_packs_pi32(low, high); }
    static int sign_mask16(Reg low, Reg high) { return _mm_movemask_pi8(_mm_packs_pi16(low, high)); }
    static Reg pack_unsigned16(Reg low, Reg high) { return _mm_packs_pu16(low, high); }
    static int sum32(Reg a) { return _mm_cvtsi64_si32(add32(a, _mm_unpackhi_pi32(a, a))); }
    // Of sums of sad8: each 64-bit lane holds its total in its low 32 bits.
    static int sum_sads(Reg a) { return _mm_cvtsi64_si32(a); }

    // The last step of every kernel: MMX shares its registers with the x87 unit.
    static void finish() { _mm_empty(); }
};

struct Sse2 {
    using Reg = __m128i;
    static constexpr int bytes = 16;

    static Reg load(const void* from) { return _mm_loadu_si128(static_cast<const __m128i_u*>(from)); }
    static Reg load_aligned(const void* from) { return _mm_load_si128(static_cast<const Reg*>(from)); }
    static void store_aligned(void* to, Reg value) { _mm_store_si128(static_cast<Reg*>(to), value); }
    static void store_pairs(void* to, Reg low, Reg high) {
        store_aligned(to, low);
        store_aligned(static_cast<char*>(to) + bytes, high);
    }
    static void store_halves(void* low, void* high, Reg value) {
        _mm_storeu_si64(low, value);
        _mm_storeu_si64(high, _mm_unpackhi_epi64(value, value));
    }

    static Reg load_rows8(const uint8_t* from, ptrdiff_t stride) {
        const __m128 first = _mm_castsi128_ps(_mm_loadu_si64(from));
        return _mm_castps_si128(_mm_loadh_pi(first, reinterpret_cast<const __m64*>(from + stride)));
    }
    static void store_rows8(uint8_t* to, ptrdiff_t stride, Reg value) {
        _mm_storeu_si64(to, value);
        _mm_storeh_pi(reinterpret_cast<__m64*>(to + stride), _mm_castsi128_ps(value));
    }

    static Reg zero() { return _mm_setzero_si128(); }
    static Reg splat8(char value) { return _mm_set1_epi8(value); }
    static Reg splat16(short value) { return _mm_set1_epi16(value); }
    static Reg splat32(int value) { return _mm_set1_epi32(value); }

    static Reg bit_and(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg bit_or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static Reg bit_xor(Reg a, Reg b) { return _mm_xor_si128(a, b); }

    static Reg sub_saturated8(Reg a, Reg b) { return _mm_subs_epu8(a, b); }
    static Reg add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static Reg sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static Reg add32(Reg a, Reg b) { return _mm_add_epi32(a, b); }
    static Reg sub32(Reg a, Reg b) { return _mm_sub_epi32(a, b); }
    static Reg shift_right_signed32(Reg a, int bits) { return _mm_srai_epi32(a, bits); }
    static Reg shift_left16(Reg a, int bits) { return _mm_slli_epi16(a, bits); }
    static Reg shift_right16(Reg a, int bits) { return _mm_srli_epi16(a, bits); }
    static Reg max_signed16(Reg a, Reg b) { return _mm_max_epi16(a, b); }
    static Reg min_signed16(Reg a, Reg b) { return _mm_min_epi16(a, b); }
    static Reg greater_signed16(Reg a, Reg b) { return _mm_cmpgt_epi16(a, b); }
    static Reg abs16(Reg a) { return max_signed16(a, sub16(zero(), a)); }
    // `a`, negated where `b` is negative; where `b` is 0, either.
    static Reg with_sign16(Reg a, Reg b) {
        const Reg sign = greater_signed16(zero(), b);
        return sub16(bit_xor(a, sign), sign);
    }
    static Reg multiply_high_unsigned16(Reg a, Reg b) { return _mm_mulhi_epu16(a, b); }
    static Reg multiply_low16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    static Reg average8(Reg a, Reg b) { return _mm_avg_epu8(a, b); }
    static Reg sad8(Reg a, Reg b) { return _mm_sad_epu8(a, b); }
    static Reg multiply_add16(Reg a, Reg b) { return _mm_madd_epi16(a, b); }
    static Reg low_bytes16(Reg a) { return _mm_and_si128(a, splat16(0xFF)); }
    static Reg high_bytes16(Reg a) { return _mm_srli_epi16(a, 8); }

    static Reg interleave_low8(Reg a, Reg b) { return _mm_unpacklo_epi8(a, b); }
    static Reg interleave_high8(Reg a, Reg b) { return _mm_unpackhi_epi8(a, b); }
    static Reg interleave_low16(Reg a, Reg b) { return _mm_unpacklo_epi16(a, b); }
    static Reg interleave_high16(Reg a, Reg b) { return _mm_unpackhi_epi16(a, b); }
    static Reg pack_signed32(Reg low, Reg high) { return _mm_packs_epi32(low, high); }
    static int sign_mask16(Reg low, Reg high) { return _mm_movemask_epi8(_mm_packs_epi16(low, high)); }
    static Reg pack_unsigned16(Reg low, Reg high) { return _mm_packus_epi16(low, high); }
    static int sum32(Reg a) {
        a = add32(a, _mm_srli_si128(a, 8));
        return _mm_cvtsi128_si32(add32(a, _mm_srli_si128(a, 4)));
    }
    static int sum_sads(Reg a) { return _mm_cvtsi128_si32(add32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)))); }

    static void finish() {}
};

struct Sse3 : Sse2 {
    [[gnu::target("sse3")]] static Reg load(const void* from) { return _mm_lddqu_si128(static_cast<const Reg*>(from)); }
};

struct Ssse3 : Sse3 {
    [[gnu::target("ssse3")]] static Reg abs16(Reg a) { return _mm_abs_epi16(a); }
    // 0 where `b` is 0.
    [[gnu::target("ssse3")]] static Reg with_sign16(Reg a, Reg b) { return _mm_sign_epi16(a, b); }
    // (a x b + 2^14) / 2^15, rounded down: a product of two signed 16-bit lanes rounded at 15 bits.
    [[gnu::target("ssse3")]] static Reg multiply_rounded16(Reg a, Reg b) { return _mm_mulhrs_epi16(a, b); }
};

// 256-bit registers, with no more than the bidirectional SADs take from them. Its members are compiled for AVX2, and
// so must be a kernel that takes them: through for_avx2. Nothing needs to be aligned.
struct Avx2 {
    using Reg = __m256i;
    static constexpr int bytes = 32;

    [[gnu::target("avx2")]] static Reg load(const void* from) {
        return _mm256_loadu_si256(static_cast<const __m256i_u*>(from));
    }
    [[gnu::target("avx2")]] static Reg load_aligned(const void* from) { return load(from); }
    // Sixteen bytes from each of two rows, the first in the low half.
    [[gnu::target("avx2")]] static Reg load_rows16(const uint8_t* first, const uint8_t* second) {
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i_u*>(first))),
            _mm_loadu_si128(reinterpret_cast<const __m128i_u*>(second)), 1);
    }
    [[gnu::target("avx2")]] static Reg load_rows16(const uint8_t* from, ptrdiff_t stride) {
        return load_rows16(from, from + stride);
    }

    // The high half of `a`, then the low half of `b`: of registers of two rows each, the two rows that they straddle.
    [[gnu::target("avx2")]] static Reg straddle(Reg a, Reg b) { return _mm256_permute2x128_si256(a, b, 0x21); }

    [[gnu::target("avx2")]] static void store_aligned(void* to, Reg value) {
        _mm256_storeu_si256(static_cast<__m256i_u*>(to), value);
    }
    // The 16 bytes of an SSE register, widened to 16 bits.
    [[gnu::target("avx2")]] static Reg widen8(__m128i bytes) { return _mm256_cvtepu8_epi16(bytes); }

    [[gnu::target("avx2")]] static Reg zero() { return _mm256_setzero_si256(); }
    [[gnu::target("avx2")]] static Reg splat8(char value) { return _mm256_set1_epi8(value); }
    [[gnu::target("avx2")]] static Reg sub_saturated8(Reg a, Reg b) { return _mm256_subs_epu8(a, b); }
    [[gnu::target("avx2")]] static Reg sub16(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
    [[gnu::target("avx2")]] static Reg add32(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
    [[gnu::target("avx2")]] static Reg multiply_add16(Reg a, Reg b) { return _mm256_madd_epi16(a, b); }
    [[gnu::target("avx2")]] static Reg average8(Reg a, Reg b) { return _mm256_avg_epu8(a, b); }
    [[gnu::target("avx2")]] static Reg sad8(Reg a, Reg b) { return _mm256_sad_epu8(a, b); }
    [[gnu::target("avx2")]] static int sum32(Reg a) {
        return Sse2::sum32(_mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1)));
    }
    [[gnu::target("avx2")]] static Reg bit_and(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    [[gnu::target("avx2")]] static Reg bit_or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    [[gnu::target("avx2")]] static Reg bit_xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
    [[gnu::target("avx2")]] static Reg shift_left64(Reg a, int bits) { return _mm256_slli_epi64(a, bits); }
    [[gnu::target("avx2")]] static int sum_sads(Reg a) {
        return Sse2::sum_sads(_mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1)));
    }
    // Of sums of SADs that hold one SAD in the low 32 bits of each 64-bit lane and another in the high 32: the two.
    struct SadPair {
        int low, high;
    };
    [[gnu::target("avx2")]] static SadPair sum_sad_pair(Reg a) {
        const auto halves = _mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
        const auto sums = _mm_add_epi32(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(1, 0, 3, 2)));
        return {_mm_cvtsi128_si32(sums), _mm_extract_epi32(sums, 1)};
    }

    static void finish() {}
};

// Two blocks side by side, one in each half of AVX2's registers. The operations here stay within their half, so a
// kernel written for SSE2's eight 16-bit lanes runs on both blocks at once. Like Avx2, only through for_avx2.
struct Avx2Halves : Avx2 {
    static constexpr int bytes = 16;  // of a half

    [[gnu::target("avx2")]] static Reg load_halves(const void* low, const void* high) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i_u*>(low))),
                                       _mm_loadu_si128(static_cast<const __m128i_u*>(high)), 1);
    }
    [[gnu::target("avx2")]] static void store_halves(void* low, void* high, Reg value) {
        _mm_storeu_si128(static_cast<__m128i_u*>(low), _mm256_castsi256_si128(value));
        _mm_storeu_si128(static_cast<__m128i_u*>(high), _mm256_extracti128_si256(value, 1));
    }

    [[gnu::target("avx2")]] static Reg splat16(short value) { return _mm256_set1_epi16(value); }
    // `low` in every lane of the low half, `high` in every lane of the high one.
    [[gnu::target("avx2")]] static Reg splat16_halves(short low, short high) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi16(low)), _mm_set1_epi16(high), 1);
    }
    [[gnu::target("avx2")]] static Reg splat32(int value) { return _mm256_set1_epi32(value); }
    [[gnu::target("avx2")]] static Reg add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    [[gnu::target("avx2")]] static Reg sub32(Reg a, Reg b) { return _mm256_sub_epi32(a, b); }
    [[gnu::target("avx2")]] static Reg shift_left16(Reg a, int bits) { return _mm256_slli_epi16(a, bits); }
    [[gnu::target("avx2")]] static Reg shift_right_signed32(Reg a, int bits) { return _mm256_srai_epi32(a, bits); }
    [[gnu::target("avx2")]] static Reg multiply_rounded16(Reg a, Reg b) { return _mm256_mulhrs_epi16(a, b); }
    [[gnu::target("avx2")]] static Reg pack_signed32(Reg a, Reg b) { return _mm256_packs_epi32(a, b); }
    [[gnu::target("avx2")]] static Reg pack_unsigned16(Reg low, Reg high) { return _mm256_packus_epi16(low, high); }
    [[gnu::target("avx2")]] static Reg interleave_low8(Reg a, Reg b) { return _mm256_unpacklo_epi8(a, b); }
    [[gnu::target("avx2")]] static Reg interleave_high8(Reg a, Reg b) { return _mm256_unpackhi_epi8(a, b); }
    [[gnu::target("avx2")]] static Reg interleave_low16(Reg a, Reg b) { return _mm256_unpacklo_epi16(a, b); }
    [[gnu::target("avx2")]] static Reg interleave_high16(Reg a, Reg b) { return _mm256_unpackhi_epi16(a, b); }
    [[gnu::target("avx2")]] static Reg shift_left32(Reg a, int bits) { return _mm256_slli_epi32(a, bits); }
    // In every 32-bit lane, the sum of the four in its half.
    [[gnu::target("avx2")]] static Reg sums32_by_half(Reg a) {
        a = _mm256_add_epi32(a, _mm256_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm256_add_epi32(a, _mm256_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)));
    }
};

// Sixteen 16-bit lanes across the whole of AVX2's registers, for a kernel that goes through one block in order. As
// AVX2's own, its interleaves stay within their half; what they widen is stored through store_pairs, and the sign
// mask is put back in the lanes' order. Like Avx2, only through for_avx2.
struct Avx2Whole : Avx2Halves {
    static constexpr int bytes = 32;

    [[gnu::target("avx2")]] static Reg shift_right16(Reg a, int bits) { return _mm256_srli_epi16(a, bits); }
    [[gnu::target("avx2")]] static Reg max_signed16(Reg a, Reg b) { return _mm256_max_epi16(a, b); }
    [[gnu::target("avx2")]] static Reg min_signed16(Reg a, Reg b) { return _mm256_min_epi16(a, b); }
    [[gnu::target("avx2")]] static Reg greater_signed16(Reg a, Reg b) { return _mm256_cmpgt_epi16(a, b); }
    [[gnu::target("avx2")]] static Reg abs16(Reg a) { return _mm256_abs_epi16(a); }
    // 0 where `b` is 0.
    [[gnu::target("avx2")]] static Reg with_sign16(Reg a, Reg b) { return _mm256_sign_epi16(a, b); }
    [[gnu::target("avx2")]] static Reg multiply_high_unsigned16(Reg a, Reg b) { return _mm256_mulhi_epu16(a, b); }
    [[gnu::target("avx2")]] static Reg multiply_low16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    // Unsigned: the mask of 32 lanes fills the word.
    [[gnu::target("avx2")]] static unsigned sign_mask16(Reg low, Reg high) {
        return static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), _MM_SHUFFLE(3, 1, 2, 0))));
    }
    // `low` holds the pairs of lanes 0 to 3 and 8 to 11, `high` those of 4 to 7 and 12 to 15.
    [[gnu::target("avx2")]] static void store_pairs(void* to, Reg low, Reg high) {
        store_halves(to, static_cast<char*>(to) + 32, low);
        store_halves(static_cast<char*>(to) + 16, static_cast<char*>(to) + 48, high);
    }
};

// The program is built for SSE2. These compile one kernel, with all that it calls, for a later instruction set:
//     inline constexpr auto sad_16x16_sse3 = for_sse3<sad_16x16<Sse3>>;
template <auto kernel>
struct Retargeted;

template <class Result, class... Arguments, Result (*kernel)(Arguments...)>
struct Retargeted<kernel> {
    [[gnu::target("sse3"), gnu::flatten]] static Result sse3(Arguments... arguments) { return kernel(arguments...); }
    [[gnu::target("ssse3"), gnu::flatten]] static Result ssse3(Arguments... arguments) { return kernel(arguments...); }
    [[gnu::target("avx2"), gnu::flatten]] static Result avx2(Arguments... arguments) { return kernel(arguments...); }
};

template <auto kernel>
inline constexpr auto for_sse3 = Retargeted<kernel>::sse3;

template <auto kernel>
inline constexpr auto for_ssse3 = Retargeted<kernel>::ssse3;

template <auto kernel>
inline constexpr auto for_avx2 = Retargeted<kernel>::avx2;

// The same by vector type, for a family that is listed once for all its levels.
template <class Vec, auto kernel>
inline constexpr auto compiled_for = kernel;

template <auto kernel>
inline constexpr auto compiled_for<Sse3, kernel> = for_sse3<kernel>;

template <auto kernel>
inline constexpr auto compiled_for<Ssse3, kernel> = for_ssse3<kernel>;

template <auto kernel>
inline constexpr auto compiled_for<Avx2, kernel> = for_avx2<kernel>;

}  // namespace movra
