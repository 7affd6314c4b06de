/*
 * Adds up samples, differences and squares with vector instructions, for the fields of a
 * macroblock, for a plane and for a single block. The templates are written once against a vector
 * type and instantiated for MMX and SSE2; the field statistics also have an AVX2 form of their
 * own, which handles both fields in one pass. Each kernel gathers in vector lanes and reduces them
 * to plain integers at the end. Callers get the set for their SIMD level from one table.
 */
#include "encoder/input/analysis_kernels.h"

#include "encoder/base/simd.h"

namespace movra {
namespace {

// Kept raw because these can be added across the two fields, whereas spreads cannot: the squared
// mean has to be taken from the joint sum.
struct FieldSums {
    int sum;
    int sad;
    int squares;
};

constexpr SampleStats stats_of(const FieldSums& sums) {
    // A flat macroblock of 16s gives 65536 - 256 * 256 = 0. A field has half the samples, so a
    // flat one gives 32768 - 128 * 128 = 16384: its spread keeps a part that grows with
    // brightness.
    return {sums.sum, sums.sad, sums.squares - (sums.sum >> 4) * (sums.sum >> 4)};
}

// Every other row of a macroblock.
template <class Vec>
[[gnu::always_inline]] inline FieldSums field_sums(const uint8_t* current, const uint8_t* previous, ptrdiff_t stride) {
    auto sum = Vec::zero(), sad = Vec::zero(), squares = Vec::zero();
#pragma GCC unroll 8
    // Steps over the other field's rows; the caller picks the field by where the pointers start.
    for (int row = 0; row < 16; row += 2) {
        for (int x = 0; x < 16; x += Vec::bytes) {
            const auto samples = Vec::load_aligned(current + row * stride + x);
            // The squares need 16-bit factors, so the bytes are widened in two halves first.
            const auto even = Vec::low_bytes16(samples), odd = Vec::high_bytes16(samples);
            // The SAD against zero is the plain sum of the bytes.
            sum = Vec::add32(sum, Vec::sad8(samples, Vec::zero()));
            sad = Vec::add32(sad, Vec::sad8(samples, Vec::load_aligned(previous + row * stride + x)));
            squares = Vec::add32(squares, Vec::add32(Vec::multiply_add16(even, even), Vec::multiply_add16(odd, odd)));
        }
    }
    return {Vec::sum32(sum), Vec::sum32(sad), Vec::sum32(squares)};
}

template <class Vec>
FieldStats field_stats_mb(const uint8_t* current, const uint8_t* previous, int stride) {
    const FieldSums top = field_sums<Vec>(current, previous, stride);
    const FieldSums bottom = field_sums<Vec>(current + stride, previous + stride, stride);
    // Both fields are plain integers by now, so no vector value has to survive this call.
    Vec::finish();
    return {stats_of(top), stats_of(bottom),
            stats_of({top.sum + bottom.sum, top.sad + bottom.sad, top.squares + bottom.squares})};
}

// Both fields at once: a register holds a row of the top field in its low half and the row below in its high half.
[[gnu::target("avx2")]] FieldStats field_stats_mb_avx2(const uint8_t* current, const uint8_t* previous, int stride) {
    using Vec = Avx2;
    const ptrdiff_t pitch = stride;
    const auto low_bytes = _mm256_set1_epi16(0xFF);
    auto sum = Vec::zero(), sad = Vec::zero(), squares = Vec::zero();
#pragma GCC unroll 8
    // Each step moves two rows down, one of each field, so eight steps cover the macroblock.
    for (int row = 0; row < 16; row += 2, current += 2 * pitch, previous += 2 * pitch) {
        const auto samples = Vec::load_rows16(current, pitch);
        // Masking keeps the even bytes and shifting brings down the odd ones, both as 16-bit
        // values within their own half, so the fields stay apart.
        const auto even = _mm256_and_si256(samples, low_bytes), odd = _mm256_srli_epi16(samples, 8);
        sum = Vec::add32(sum, Vec::sad8(samples, Vec::zero()));
        sad = Vec::add32(sad, Vec::sad8(samples, Vec::load_rows16(previous, pitch)));
        squares = Vec::add32(squares, Vec::add32(Vec::multiply_add16(even, even), Vec::multiply_add16(odd, odd)));
    }
    // Each half's sum, SAD and squares in its first three lanes: the sums and SADs take the low and high 32 bits of
    // the 64-bit lanes that sad8 left them in.
    auto sums = Vec::bit_or(sum, Vec::shift_left64(sad, 32));
    // Each half now holds sum, SAD, sum, SAD. Adding it to itself with its 64-bit lanes swapped
    // leaves the full sum in lane 0 and the full SAD in lane 1.
    sums = Vec::add32(sums, _mm256_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    // The horizontal add works within each half, so doing it twice puts a field's total in all
    // four lanes of its half.
    squares = _mm256_hadd_epi32(squares, squares);
    squares = _mm256_hadd_epi32(squares, squares);
    alignas(32) int lanes[8];
    // The mask takes lanes 2 and 6 from the squares, next to that field's sum and SAD. Lanes 3 and
    // 7 are not read.
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_blend_epi32(sums, squares, 0b01000100));
    const FieldSums top{lanes[0], lanes[1], lanes[2]}, bottom{lanes[4], lanes[5], lanes[6]};
    return {stats_of(top), stats_of(bottom),
            stats_of({top.sum + bottom.sum, top.sad + bottom.sad, top.squares + bottom.squares})};
}

template <class Vec>
int plane_sad(const uint8_t* a, const uint8_t* b, int size) {
    constexpr int block_size = 256;
    auto total = Vec::zero();
    // The division drops the tail: a size of 1000 gives 3 blocks, so 768 bytes are compared.
    for (int blocks = size / block_size; blocks > 0; --blocks, a += block_size, b += block_size) {
#pragma GCC unroll 16
        for (int at = 0; at < block_size; at += Vec::bytes)
            total = Vec::add32(total, Vec::sad8(Vec::load_aligned(a + at), Vec::load_aligned(b + at)));
    }
    const int sad = Vec::sum32(total);
    Vec::finish();
    return sad;
}

template <class Vec>
int block_sum_16x16(const uint8_t* block, int stride) {
    auto total = Vec::zero();
    for (int row = 0; row < 16; ++row) {
        for (int x = 0; x < 16; x += Vec::bytes)
            total = Vec::add32(total, Vec::sad8(Vec::load_aligned(block + row * stride + x), Vec::zero()));
    }
    // At most 256 * 255 = 65280, far within an int.
    const int sum = Vec::sum32(total);
    Vec::finish();
    return sum;
}

constexpr auto field_stats_mb_mmx = field_stats_mb<Mmx>;
constexpr auto field_stats_mb_sse2 = field_stats_mb<Sse2>;

constexpr AnalysisKernels sse2_member{field_stats_mb_sse2, plane_sad<Sse2>, block_sum_16x16<Sse2>};

// The three middle levels share one set. The last differs from it just in the field statistics.
constexpr std::array members = {AnalysisKernels{field_stats_mb_mmx, plane_sad<Mmx>, block_sum_16x16<Mmx>}, sse2_member,
                                sse2_member, sse2_member,
                                AnalysisKernels{field_stats_mb_avx2, plane_sad<Sse2>, block_sum_16x16<Sse2>}};

}  // namespace

const AnalysisKernels& analysis_kernels(SimdLevel level) { return for_level(members, level); }

}  // namespace movra
