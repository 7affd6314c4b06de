/*
 * Copies a macroblock's samples into 16-bit form and measures how far its luma spreads and how
 * alike its rows are, all in integer sums. The copy adds up squares as it goes, so its caller gets
 * the luma energy and the joint energy of both chroma planes without a second pass. Luma activity
 * comes either from the samples or from sums taken earlier. The functions keep no state between
 * calls.
 */
#include "encoder/coding/macroblock_view.h"

// These measures only guide decisions and are exact on any processor, so one form of them serves all levels. The
// widening, a copy that every intra trial makes and sums the squares of, has a second for AVX2.
namespace movra {
namespace {

using Vec = Sse2;

// Each 32-bit lane takes the squares of two neighbouring 16-bit values. The largest luma energy,
// 256 samples of 255, is 16,646,400, so a macroblock's total fits easily.
Vec::Reg add_squares(Vec::Reg sum, Vec::Reg values) { return Vec::add32(sum, Vec::multiply_add16(values, values)); }

// A row in one load, and at AVX2 in one store as well; the squares are summed on the way.
[[gnu::target("avx2")]] Energy widen_macroblock_avx2(const SampleView& view, int chroma_height,
                                                     MacroblockSamples<int16_t>& widened) {
    const ptrdiff_t luma_stride = view.stride[0];
    const uint8_t* luma = view.origin[0];
    __m256i luma_squares = _mm256_setzero_si256();
    for (int row = 0; row < 16; ++row, luma += luma_stride) {
        const __m256i samples = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i_u*>(luma)));
        // This 32-byte store asks for no alignment, but the chroma stores below and those of the
        // SSE2 form do: the work block must lie on a 16-byte boundary.
        _mm256_storeu_si256(reinterpret_cast<__m256i_u*>(widened.samples + 16 * row), samples);
        luma_squares = _mm256_add_epi32(luma_squares, _mm256_madd_epi16(samples, samples));
    }
    Vec::Reg chroma_squares = Vec::zero();
    for (int plane : {1, 2}) {
        const ptrdiff_t stride = view.stride[plane];
        const uint8_t* chroma = view.origin[plane];
        int16_t* to = widened.samples + widened.plane_offset[plane];
        for (int row = 0; row < chroma_height; ++row, chroma += stride, to += 8) {
            // Loads just the eight bytes of the row, so nothing beyond the macroblock's edge is
            // touched.
            const Vec::Reg samples = _mm_cvtepu8_epi16(_mm_loadu_si64(chroma));
            Vec::store_aligned(to, samples);
            chroma_squares = add_squares(chroma_squares, samples);
        }
    }
    const Vec::Reg luma_halves =
        Vec::add32(_mm256_castsi256_si128(luma_squares), _mm256_extracti128_si256(luma_squares, 1));
    return {Vec::sum32(luma_halves), Vec::sum32(chroma_squares)};
}

}  // namespace

Energy widen_macroblock(const SampleView& view, int chroma_height, MacroblockSamples<int16_t>& widened,
                        SimdLevel level) {
    if (level >= SimdLevel::avx2) return widen_macroblock_avx2(view, chroma_height, widened);
    Vec::Reg luma[2] = {Vec::zero(), Vec::zero()}, chroma = Vec::zero();
    for (int row = 0; row < 16; ++row) {
        const Vec::Reg bytes = Vec::load(view.origin[0] + row * view.stride[0]);
        const Vec::Reg left = Vec::interleave_low8(bytes, Vec::zero()),
                       right = Vec::interleave_high8(bytes, Vec::zero());
        Vec::store_aligned(widened.samples + 16 * row, left);
        Vec::store_aligned(widened.samples + 16 * row + 8, right);
        luma[0] = add_squares(luma[0], left);
        luma[1] = add_squares(luma[1], right);
    }
    for (int plane : {1, 2}) {
        for (int row = 0; row < chroma_height; ++row) {
            const Vec::Reg bytes = _mm_loadu_si64(view.origin[plane] + row * view.stride[plane]);
            const Vec::Reg samples = Vec::interleave_low8(bytes, Vec::zero());
            Vec::store_aligned(widened.samples + widened.plane_offset[plane] + 8 * row, samples);
            chroma = add_squares(chroma, samples);
        }
    }
    return {Vec::sum32(Vec::add32(luma[0], luma[1])), Vec::sum32(chroma)};
}

int luma_activity(const SampleView& samples) {
    Vec::Reg sums = Vec::zero(), squares = Vec::zero();
    for (int row = 0; row < 16; ++row) {
        // Unlike the widening, this needs rows that start on 16-byte boundaries.
        const Vec::Reg bytes = Vec::load_aligned(samples.origin[0] + row * samples.stride[0]);
        sums = Vec::add32(sums, Vec::sad8(bytes, Vec::zero()));
        squares = add_squares(squares, Vec::interleave_low8(bytes, Vec::zero()));
        squares = add_squares(squares, Vec::interleave_high8(bytes, Vec::zero()));
    }
    // Kept in 64 bits for the squaring: a sum can reach 65,280, whose square exceeds 32 bits.
    const int64_t sum = Vec::sum32(sums);
    return Vec::sum32(squares) - static_cast<int>(sum * sum / 256);
}

// The analysis's spread takes (sum / 16) squared where the sum squared / 256 is taken here.
int luma_activity(const MbAnalysisEntry& analysed) {
    const int64_t sum = analysed.mb_pixel_sum;
    // Adds back the rounded square and subtracts the finer one. For a sum of 1000 that is 62 * 62
    // - 3906 = -62, so the correction is never above zero.
    return analysed.mb_activity + static_cast<int>((sum >> 4) * (sum >> 4) - sum * sum / 256);
}

// Compares squared differences between rows for both DCT types. A tie, as in a flat residual,
// gives frame DCT.
bool prefers_field_dct(const ResidualView& residual) {
    Vec::Reg frame = Vec::zero(), field = Vec::zero();
    for (int x : {0, 8}) {
        const auto row = [&](int y) { return Vec::load_aligned(residual.origin[0] + y * residual.stride[0] + x); };
        // Fourteen pairs of rows meet within a block, either way.
        for (int y = 0; y < 14; ++y) {
            // Skips the pair of rows 7 and 8, which fall in different blocks under frame DCT: y =
            // 6 compares rows 6 and 7, y = 7 compares rows 8 and 9.
            const int upper = y < 7 ? y : y + 1;
            frame = add_squares(frame, Vec::sub16(row(upper), row(upper + 1)));
            field = add_squares(field, Vec::sub16(row(y), row(y + 2)));
        }
    }
    return Vec::sum32(field) < Vec::sum32(frame);
}

}  // namespace movra
