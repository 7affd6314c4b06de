// The samples of one macroblock, wherever they lie, and what the coders' decisions measure in them.
#pragma once

#include <cstdint>
#include <cstring>

#include "encoder/base/ring_slot.h"
#include "encoder/base/simd.h"
#include "encoder/coding/slice_writer.h"
#include "encoder/motion/prediction.h"

namespace movra {

// Where a block lies within its macroblock's part of a plane: ISO/IEC 13818-2 figures 6-10 to 6-14.
struct BlockPlace {
    constexpr BlockPlace(int block, bool dct_type, int block_count)
        : plane(plane_of_block(block)), field(dct_type && (plane == 0 || block_count == max_blocks)) {
        const int lower = block / 2 % 2;
        offset = {plane == 0 ? block % 2 * 8 : 0, field ? lower : lower * 8};
    }

    int plane;
    bool field;  // it takes every other row
    Position offset;
};

template <class Sample>
struct MacroblockView {
    // Within a picture.
    template <class Storage>
    MacroblockView(Storage& planes, const Geometry& geometry, Position at) {
        const int chroma = geometry.mb_offset(1, at);
        origin = {planes[0] + geometry.mb_offset(0, at), planes[1] + chroma, planes[2] + chroma};
        stride = {geometry.frame_width, geometry.half_width, geometry.half_width};
    }

    // Within a work block.
    MacroblockView(const MacroblockSamples<std::remove_const_t<Sample>>& work) : stride{16, 8, 8} {
        for (int plane = 0; plane < plane_count; ++plane) origin[plane] = work.samples + work.plane_offset[plane];
    }

    Sample* first_row(BlockPlace place) const {
        return origin[place.plane] + place.offset.y * stride[place.plane] + place.offset.x;
    }
    int row_step(BlockPlace place) const { return stride[place.plane] << place.field; }

    std::array<Sample*, plane_count> origin;
    std::array<int, plane_count> stride;
};

using SampleView = MacroblockView<const uint8_t>;
using ResidualView = MacroblockView<const int16_t>;

inline void fetch_block(const SampleView& view, BlockPlace place, Block<uint8_t>& block) {
    const uint8_t* const first = view.first_row(place);
    const int step = view.row_step(place);
    // Two rows a store: the kernels load as much, and would stall on smaller ones.
    for (int row = 0; row < 8; row += 2)
        Sse2::store_aligned(&block[8 * row], Sse2::load_rows8(first + row * step, step));
}

// A whole macroblock into another: its rows lie whole whatever its DCT type.
inline void copy_macroblock(const SampleView& from, const MacroblockView<uint8_t>& to, int chroma_height) {
#pragma GCC unroll 16
    for (int row = 0; row < 16; ++row)
        std::memcpy(to.origin[0] + row * to.stride[0], from.origin[0] + row * from.stride[0], 16);
    for (int plane = 1; plane < plane_count; ++plane) {
#pragma GCC unroll 8
        for (int row = 0; row < chroma_height; ++row)
            std::memcpy(to.origin[plane] + row * to.stride[plane], from.origin[plane] + row * from.stride[plane], 8);
    }
}

// Of a block of one macroblock against the same block of another.
inline int block_sad(const SampleView& one, const SampleView& other, BlockPlace place) {
    const uint8_t *const first = one.first_row(place), *const other_first = other.first_row(place);
    const int step = one.row_step(place), other_step = other.row_step(place);
    Sse2::Reg sum = Sse2::zero();
    for (int row = 0; row < 8; row += 2) {
        const Sse2::Reg rows = Sse2::load_rows8(first + row * step, step);
        sum = Sse2::add32(sum, Sse2::sad8(rows, Sse2::load_rows8(other_first + row * other_step, other_step)));
    }
    return Sse2::sum_sads(sum);
}

// Adds the SADs of each row of 16 against the work block's row to the upper blocks' sums or to the lower blocks'.
template <bool field>
inline void add_luma_row_sads(const uint8_t* first, ptrdiff_t stride, const uint8_t* work, Sse2::Reg (&sums)[2]) {
#pragma GCC unroll 16
    for (int row = 0; row < 16; ++row) {
        const int lower = field ? row % 2 : row / 8;
        sums[lower] =
            Sse2::add32(sums[lower], Sse2::sad8(Sse2::load(first + row * stride), Sse2::load_aligned(work + 16 * row)));
    }
}

// Of the four luma blocks of `one` against those of a work block. A row of 16 gives the SADs of its two blocks at once,
// in the halves of a register, and the work block's rows lie at fixed distances in either DCT type.
inline std::array<int, 4> luma_block_sads(const SampleView& one, const SampleView& work, bool field) {
    Sse2::Reg sums[2] = {Sse2::zero(), Sse2::zero()};
    if (field) {
        add_luma_row_sads<true>(one.origin[0], one.stride[0], work.origin[0], sums);
    } else {
        add_luma_row_sads<false>(one.origin[0], one.stride[0], work.origin[0], sums);
    }
    alignas(16) std::array<int32_t, 8> lanes;
    Sse2::store_aligned(&lanes[0], sums[0]);
    Sse2::store_aligned(&lanes[4], sums[1]);
    return {lanes[0], lanes[2], lanes[4], lanes[6]};
}

inline bool same_block(const SampleView& one, const SampleView& other, BlockPlace place) {
    const uint8_t *const first = one.first_row(place), *const other_first = other.first_row(place);
    const int step = one.row_step(place), other_step = other.row_step(place);
    for (int row = 0; row < 8; ++row)
        if (std::memcmp(first + row * step, other_first + row * other_step, 8) != 0) return false;
    return true;
}

// An intra macroblock's residual is its samples. Gives their energy.
Energy widen_macroblock(const SampleView& view, int chroma_height, MacroblockSamples<int16_t>& widened,
                        SimdLevel level);

// The energy of the luma about its mean: what an intra coding has to spend its bits on.
int luma_activity(const SampleView& samples);

// The same, from the sums that the analysis of the source left for the macroblock.
int luma_activity(const MbAnalysisEntry& analysed);

// Whether the luma's rows resemble the next but one more than the next.
bool prefers_field_dct(const ResidualView& residual);

}  // namespace movra
