#include "encoder/coding/intra_vlc_choice.h"

#include "encoder/coding/macroblock_view.h"

namespace movra {
namespace {

// Of an intra block's codes in one table, its end included.
int code_bits(const CoefficientTable& table, const CodedBlock& block) {
    int bits = table.end_of_block.length, next_index = 1;
    for (const auto& [index, level] : block.coefficients()) {
        bits += table.bits(index - next_index, CoefficientTable::column(std::abs(level)));
        next_index = index + 1;
    }
    return bits;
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
        widen_macroblock({source, geometry, geometry.mb_position(index)}, geometry.mb_chroma_height, widened);
        const ResidualView samples(widened);
        for (int block = 0; block < block_count(geometry); ++block) {
            const BlockPlace place(block, false, block_count(geometry));
            Block<int16_t> coefficients;
            kernels.forward_dct(samples.first_row(place), samples.row_step(place), coefficients);
            // Without a search the levels don't depend on the table, and nor does the error that they remove. Keeping
            // every level counts table zero's bits; table one's are counted here.
            CodedBlock coded;
            choose_levels({kernels, steps, scan, coefficient_table_zero, true, LevelSearch::none, 1, 64, false, false},
                          coefficients, coded);
            saved_bits += coded_bits(coded, coefficient_table_zero) - code_bits(coefficient_table_one, coded);
        }
    }
    return saved_bits > 0;
}

}  // namespace movra
