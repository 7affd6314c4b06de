#include "encoder/coding/intra_vlc_choice.h"

#include "encoder/coding/macroblock_view.h"

namespace movra {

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
            const auto cost_with = [&](const CoefficientTable& table) {
                CodedBlock coded;
                return choose_levels({kernels, steps, scan, table, true, LevelSearch::none, 1, 64}, coefficients,
                                     coded);
            };
            saved_bits += cost_with(coefficient_table_zero) - cost_with(coefficient_table_one);
        }
    }
    return saved_bits > 0;
}

}  // namespace movra
