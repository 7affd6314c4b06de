/*
 * Splits packed frames into planes, a register of luma at a time. yuy2_to_planes walks the frame
 * and calls split_pixels for each step, which stores luma and hands back chroma, averaged over two
 * lines for 4:2:0.
 */
#include "encoder/input/yuy2_kernels.h"

#include "encoder/base/simd.h"

namespace movra {
namespace {

// Stores the luma of a register's worth of pixels. Returns their Cb in its low half and their Cr in its high half.
template <class Vec>
typename Vec::Reg split_pixels(const uint8_t* packed, uint8_t* luma) {
    const auto left = Vec::load_aligned(packed), right = Vec::load_aligned(packed + Vec::bytes);
    Vec::store_aligned(luma, Vec::pack_unsigned16(Vec::low_bytes16(left), Vec::low_bytes16(right)));
    // The odd bytes are Cb and Cr in turn, so a second split by even and odd separates them.
    const auto pairs = Vec::pack_unsigned16(Vec::high_bytes16(left), Vec::high_bytes16(right));
    return Vec::pack_unsigned16(Vec::low_bytes16(pairs), Vec::high_bytes16(pairs));
}

template <>
[[gnu::target("ssse3")]] __m128i split_pixels<Ssse3>(const uint8_t* packed, uint8_t* luma) {
    // Within each register: eight luma bytes, then four Cb, then four Cr.
    const __m128i by_plane = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 5, 9, 13, 3, 7, 11, 15);
    const __m128i left = _mm_shuffle_epi8(Ssse3::load_aligned(packed), by_plane);
    const __m128i right = _mm_shuffle_epi8(Ssse3::load_aligned(packed + Ssse3::bytes), by_plane);
    Ssse3::store_aligned(luma, _mm_unpacklo_epi64(left, right));
    // Interleaving the upper 32-bit groups gives left Cb, right Cb, left Cr, right Cr.
    return _mm_unpackhi_epi32(left, right);
}

// A chroma row comes from `lines` luma lines, one or two.
template <class Vec, int lines>
void yuy2_to_planes(const uint8_t* packed, Picture& into, const Geometry& geometry) {
    const int width = geometry.frame_width, luma_size = geometry.luma_size;
    uint8_t *const luma = into.luma(), *cb = into[1], *cr = into[2];
    for (int row = 0; row < luma_size; row += lines * width) {
        // The width must be a multiple of the register size. cb and cr simply run on, so chroma
        // rows have no gaps.
        for (int at = row; at < row + width; at += Vec::bytes, cb += Vec::bytes / 2, cr += Vec::bytes / 2) {
            auto chroma = split_pixels<Vec>(packed + 2 * at, luma + at);
            if (lines == 2)
                chroma = Vec::average8(chroma, split_pixels<Vec>(packed + 2 * (at + width), luma + at + width));
            // Averages round up: Cb of 100 and 101 gives 101.
            Vec::store_halves(cb, cr, chroma);
        }
    }
    Vec::finish();
}

template <class Vec>
constexpr Yuy2Kernels kernels_of = {yuy2_to_planes<Vec, 1>, yuy2_to_planes<Vec, 2>};

// Ordered by rising level; SSE2's kernels also serve SSE3.
constexpr std::array members = {kernels_of<Mmx>, kernels_of<Sse2>, kernels_of<Sse2>,
                                Yuy2Kernels{for_ssse3<yuy2_to_planes<Ssse3, 1>>, for_ssse3<yuy2_to_planes<Ssse3, 2>>}};

}  // namespace

const Yuy2Kernels& yuy2_kernels(SimdLevel level) { return for_level(members, level); }

}  // namespace movra
