#include "encoder/coding/intra_vlc_choice.h"

#include <bit>

#include "encoder/coding/level_candidates.h"
#include "encoder/coding/macroblock_view.h"

namespace movra {
namespace {

// What table one saves over table zero on an intra block's levels, the ends of block included. Without a search the
// levels don't depend on the table, and nor does the error that they remove: only their codes differ, and each is
// found at the same place in either table.
int bits_saved(const TransformKernels& kernels, const StepTable& steps, const Scan& scan,
               const Block<int16_t>& coefficients) {
    QuantisedBlock quantised;
    int gain;
    const uint64_t standing =
        scan.in_scan_order(kernels.weigh_all(coefficients, steps, scan.index_of, quantised, gain, nullptr));
    int saved = coefficient_table_zero.end_of_block.length - coefficient_table_one.end_of_block.length;
    ptrdiff_t after = 64;  // as CoefficientTable::word_after() counts it after the DC coefficient
    for (uint64_t left = standing; left; left &= left - 1) {
        const int index = std::countr_zero(left);
        const int16_t level = high_half(quantised.levels[scan.coefficient_of[index]]);
        ptrdiff_t after_one = after;
        saved += CoefficientTable::length_of(coefficient_table_zero.word_after(index, level, after)) -
                 CoefficientTable::length_of(coefficient_table_one.word_after(index, level, after_one));
    }
    return saved;
}

}  // namespace

bool prefers_intra_table_one(const EncSettings& settings, const Picture& source, const StepTable& steps,
                             const Scan& scan) {
    constexpr int macroblocks_apart = 37;  // a prime, so that the sample doesn't fall into a few columns
    const Geometry& geometry = settings.geometry;
    const TransformKernels& kernels = transform_kernels(settings.simd_level);
    Cost saved_bits = 0;
    for (int index = geometry.mb_count / 2 % macroblocks_apart; index < geometry.mb_count; index += macroblocks_apart) {
        MacroblockSamples<int16_t> widened;
        widen_macroblock({source, geometry, geometry.mb_position(index)}, geometry.mb_chroma_height, widened,
                         settings.simd_level);
        const ResidualView samples(widened);
        // Two blocks at a time: every chroma format has an even count of them.
        for (int block = 0; block < block_count(geometry); block += 2) {
            const BlockPlace first(block, false, block_count(geometry)),
                second(block + 1, false, block_count(geometry));
            Block<int16_t> first_coefficients, second_coefficients;
            kernels.forward_dct_pair(samples.first_row(first), samples.row_step(first), samples.first_row(second),
                                     samples.row_step(second), first_coefficients, second_coefficients);
            saved_bits += bits_saved(kernels, steps, scan, first_coefficients);
            saved_bits += bits_saved(kernels, steps, scan, second_coefficients);
        }
    }
    return saved_bits > 0;
}

}  // namespace movra
