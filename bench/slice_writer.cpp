// Writing a row of macroblocks, and the measures that the coders take of each macroblock.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/pictures.h"
#include "encoder/coding/macroblock_view.h"

namespace movra {
namespace {

// A film's residual: each sample a little like the one before.
MacroblockSamples<int16_t> residual_macroblock(std::minstd_rand& random, float spread) {
    MacroblockSamples<int16_t> residual;
    std::normal_distribution<float> step(0, spread);
    float value = 0;
    for (int16_t& sample : residual.samples) sample = static_cast<int16_t>(value = 0.9f * value + step(random));
    return residual;
}

// A row of inter macroblocks whose levels a search has chosen, at a fine and at a coarse quantiser. Keeping every
// level leaves the codes in the blocks; the greedy search leaves them to the writer.
std::vector<CodedMacroblock> coded_row(const PictureSyntax& syntax, int quantiser_code, float spread,
                                       LevelSearch search) {
    const Quantisers quantisers({}, EncoderProfile::normal);
    const BlockRules rules = {transform_kernels(detect_simd_level()),
                              quantisers.nonintra[quantiser_code],
                              zigzag_scan,
                              coefficient_table_zero,
                              false,
                              search,
                              51 * quantiser_code * quantiser_code,  // as a P picture's
                              64,
                              false};
    std::minstd_rand random;
    std::vector<CodedMacroblock> row(syntax.mb_width, bare_macroblock(syntax, quantiser_code));
    for (CodedMacroblock& macroblock : row) {
        const MacroblockSamples<int16_t> residual = residual_macroblock(random, spread);
        const ResidualView view(residual);
        macroblock.motion.forward = {static_cast<int16_t>(random() % 9 - 4), static_cast<int16_t>(random() % 5 - 2)};
        for (int block = 0; block < syntax.block_count; ++block) {
            const BlockPlace place(block, false, syntax.block_count);
            Block<int16_t> coefficients;
            rules.kernels.forward_dct(view.first_row(place), view.row_step(place), coefficients);
            choose_levels(rules, coefficients, macroblock.blocks[block]);
            if (!macroblock.blocks[block].coefficients().empty())
                macroblock.pattern |= CodedMacroblock::pattern_bit(block);
        }
    }
    return row;
}

// A P picture of PAL frames.
constexpr PictureSyntax p_syntax = {
    .type = PictureType::p,
    .f_codes = {.forward = {2, 2}, .backward = {}, .side_forward = {}, .side_backward = {}},
    .interlaced = false,
    .alternate_scan = false,
    .intra_vlc_format = false,
    .dc_precision = 8,
    .block_count = 6,
    .mb_width = pal.mb_width};

void put_macroblock_row(benchmark::State& state) {
    const int quantiser_code = state.range(0);
    const std::vector<CodedMacroblock> row =
        coded_row(p_syntax, quantiser_code, 3, static_cast<LevelSearch>(state.range(1)));
    BitWriter bits;
    for (auto _ : state) {
        SliceWriter writer(bits, p_syntax, 0, quantiser_code);
        for (const CodedMacroblock& macroblock : row) writer.put_macroblock(macroblock);
    }
    state.counters["bytes"] = bits.byte_count();
}
BENCHMARK(put_macroblock_row)->ArgNames({"quantiser_code", "search"})->ArgsProduct({{2, 8}, {0, 1}});

// The check of a row's macroblocks under grain against the longest that a decoder must take, from the bits that the
// searches counted.
void is_too_long_row(benchmark::State& state) {
    const std::vector<CodedMacroblock> row = coded_row(p_syntax, 2, 6, static_cast<LevelSearch>(state.range(0)));
    BitWriter bits;
    const SliceWriter writer(bits, p_syntax, 0, 2);
    for (auto _ : state) {
        for (const CodedMacroblock& macroblock : row) benchmark::DoNotOptimize(writer.is_too_long(macroblock));
    }
}
BENCHMARK(is_too_long_row)->ArgName("search")->DenseRange(0, 2);

void prefers_field_dct(benchmark::State& state) {
    std::minstd_rand random;
    const MacroblockSamples<int16_t> residual = residual_macroblock(random, 4);
    const ResidualView view(residual);
    for (auto _ : state) benchmark::DoNotOptimize(prefers_field_dct(view));
}
BENCHMARK(prefers_field_dct);

}  // namespace
}  // namespace movra
