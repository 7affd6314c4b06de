// The block kernels on each level, and the three level searches.
#include <random>

#include "bench/levels.h"
#include "encoder/coding/block_coder.h"
#include "encoder/coding/macroblock_view.h"

namespace movra {
namespace {

const Quantisers quantisers({}, EncoderProfile::normal);

// Enough different blocks that branches can't be learnt. A swing of 1.5 leaves a few levels in a block; a larger one
// many, as film grain does.
std::vector<Block<int16_t>> residual_blocks(float swing = 1.5f) {
    std::vector<Block<int16_t>> blocks(1024);
    std::minstd_rand random;
    std::normal_distribution<float> step(0, swing);
    for (Block<int16_t>& block : blocks) {
        float value = 0;
        for (int16_t& sample : block) sample = static_cast<int16_t>(value = 0.9f * value + step(random));
    }
    return blocks;
}

void forward_dct(benchmark::State& state) {
    const Block<int16_t> samples = residual_blocks()[0];
    const auto kernel = transform_kernels(level_of(state)).forward_dct;
    Block<int16_t> coefficients;
    for (auto _ : state) kernel(samples.data(), 8, coefficients);
}
BENCHMARK(forward_dct)->Apply(each_level_to_avx2);

// Two blocks, as the trials transform them.
void forward_dct_pair(benchmark::State& state) {
    const std::vector<Block<int16_t>> blocks = residual_blocks();
    const auto kernel = transform_kernels(level_of(state)).forward_dct_pair;
    Block<int16_t> first, second;
    for (auto _ : state) kernel(blocks[0].data(), 8, blocks[1].data(), 8, first, second);
}
BENCHMARK(forward_dct_pair)->Apply(each_level_to_avx2);

// What every intra trial does first: its macroblock, from a PAL picture's rows, into a work block.
void widen_macroblock(benchmark::State& state) {
    const std::vector<uint8_t> rows(16 * 720);
    MacroblockSamples<uint8_t> work;
    SampleView source(work);
    source.origin = {rows.data(), rows.data() + 16, rows.data() + 24};
    source.stride = {720, 360, 360};
    MacroblockSamples<int16_t> widened;
    for (auto _ : state) {
        movra::widen_macroblock(source, 8, widened, level_of(state));
        benchmark::DoNotOptimize(widened);
    }
}
BENCHMARK(widen_macroblock)->Apply(each_level_to_avx2);

// What every inter trial measures first: its four luma blocks, from a PAL picture's rows, against their prediction.
void luma_block_sads(benchmark::State& state) {
    const std::vector<uint8_t> rows(16 * 720);
    const MacroblockSamples<uint8_t> prediction{};
    const SampleView predicted(prediction);
    SampleView source = predicted;
    source.origin[0] = rows.data();
    source.stride[0] = 720;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(movra::luma_block_sads(source, predicted, state.range(0) != 0));
    }
}
BENCHMARK(luma_block_sads)->ArgName("field")->Arg(0)->Arg(1);

void quantise(benchmark::State& state) {
    const Block<int16_t> coefficients = residual_blocks()[0];
    const auto kernel = transform_kernels(level_of(state)).quantise;
    Block<int16_t> magnitudes;
    for (auto _ : state) kernel(coefficients, quantisers.nonintra[4], magnitudes);
}
BENCHMARK(quantise)->Apply(each_level_to_avx2);

void weigh(benchmark::State& state) {
    Block<int16_t> coefficients = residual_blocks()[0];
    const auto kernels = transform_kernels(level_of(state));
    kernels.forward_dct(coefficients.data(), 8, coefficients);
    QuantisedBlock quantised;
    for (auto _ : state) kernels.weigh(coefficients, quantisers.nonintra[4], zigzag_scan.index_of, quantised);
}
BENCHMARK(weigh)->Apply(each_level_to_avx2);

// As an intra trial's floor asks it, above the root of an intra P picture's shortest code at quantiser 4.
void squares_above(benchmark::State& state) {
    Block<int16_t> coefficients = residual_blocks()[0];
    const auto kernels = transform_kernels(level_of(state));
    kernels.forward_dct(coefficients.data(), 8, coefficients);
    int squares;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernels.squares_above(coefficients, quantisers.intra[4], 28, squares));
    }
}
BENCHMARK(squares_above)->Apply(each_level_to_avx2);

// Without and with the reconstruction, as for a picture that nothing is predicted from and for one that is.
void weigh_all(benchmark::State& state, bool reconstructs) {
    Block<int16_t> coefficients = residual_blocks()[0];
    const auto kernels = transform_kernels(level_of(state));
    kernels.forward_dct(coefficients.data(), 8, coefficients);
    QuantisedBlock quantised;
    int gain;
    Block<int16_t> reconstruction;
    for (auto _ : state) {
        kernels.weigh_all(coefficients, quantisers.nonintra[4], zigzag_scan.index_of, quantised, gain,
                          reconstructs ? &reconstruction : nullptr);
    }
}
BENCHMARK_CAPTURE(weigh_all, plain, false)->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(weigh_all, reconstructed, true)->Apply(each_level_to_avx2);

void add_inverse_dct(benchmark::State& state) {
    const Block<int16_t> coefficients = residual_blocks()[0];
    const auto kernel = transform_kernels(level_of(state)).add_inverse_dct;
    Block<uint8_t> samples{};
    for (auto _ : state) kernel(coefficients, samples);
}
BENCHMARK(add_inverse_dct)->Apply(each_level_to_avx2);

void add_inverse_dct_pair(benchmark::State& state) {
    const std::vector<Block<int16_t>> blocks = residual_blocks();
    const auto kernel = transform_kernels(level_of(state)).add_inverse_dct_pair;
    Block<uint8_t> first{}, second{};
    for (auto _ : state) kernel(blocks[0], blocks[1], first, second);
}
BENCHMARK(add_inverse_dct_pair)->Apply(each_level_to_avx2);

// With the turn from the forward DCT's layout and mismatch control, which the plain transform leaves to dequantising.
void add_inverse_weighed(benchmark::State& state) {
    const Block<int16_t> coefficients = residual_blocks()[0];
    const auto kernel = transform_kernels(level_of(state)).add_inverse_weighed;
    Block<uint8_t> samples{};
    for (auto _ : state) kernel(coefficients, 0, samples);
}
BENCHMARK(add_inverse_weighed)->Apply(each_level_to_avx2);

void add_inverse_weighed_pair(benchmark::State& state) {
    const std::vector<Block<int16_t>> blocks = residual_blocks();
    const auto kernel = transform_kernels(level_of(state)).add_inverse_weighed_pair;
    Block<uint8_t> first{}, second{};
    for (auto _ : state) kernel(blocks[0], 0, blocks[1], 0, first, second);
}
BENCHMARK(add_inverse_weighed_pair)->Apply(each_level_to_avx2);

// Levels in the raster, as a block under grain leaves them.
void dequantise_kernel(benchmark::State& state) {
    const auto kernel = transform_kernels(level_of(state)).dequantise;
    Block<int16_t> levels = residual_blocks(6.0f)[0], coefficients;
    for (int16_t& level : levels) level = static_cast<int16_t>(level / 4);
    for (auto _ : state) kernel(levels, quantisers.nonintra[4], 0, coefficients);
}
BENCHMARK(dequantise_kernel)->Apply(each_level_to_avx2);

// An intra block of its DC coefficient alone, with mismatch control's 1 at the end.
void add_inverse_dc(benchmark::State& state) {
    const auto kernel = transform_kernels(level_of(state)).add_inverse_dc;
    Block<uint8_t> samples{};
    for (auto _ : state) kernel(1024, 1, samples);
}
BENCHMARK(add_inverse_dc)->Apply(each_level_to_avx2);

// A predicted block of one level away from the DC coefficient, with mismatch control's 1 at the end.
void add_inverse_single(benchmark::State& state) {
    const auto kernel = transform_kernels(level_of(state)).add_inverse_single;
    Block<uint8_t> samples{};
    for (auto _ : state) kernel(9, 96, 1, samples);
}
BENCHMARK(add_inverse_single)->Apply(each_level_to_avx2);

// Non-intra blocks at quantiser 4, on the best SIMD level.
BlockRules non_intra_rules(LevelSearch search) {
    return {transform_kernels(detect_simd_level()),
            quantisers.nonintra[4],
            zigzag_scan,
            coefficient_table_zero,
            false,
            search,
            200,
            64,
            true};  // as a P picture's
}

void level_search(benchmark::State& state) {
    const BlockRules rules = non_intra_rules(static_cast<LevelSearch>(state.range(0)));
    std::vector<Block<int16_t>> blocks = residual_blocks(state.range(1) ? 6.0f : 1.5f);
    for (Block<int16_t>& block : blocks) rules.kernels.forward_dct(block.data(), 8, block);
    CodedBlock coded;
    size_t next = 0;
    for (auto _ : state) choose_levels(rules, blocks[next++ % blocks.size()], coded);
}
BENCHMARK(level_search)->ArgNames({"search", "grain"})->ArgsProduct({{0, 1, 2}, {0, 1}});

// Keeping every level for a picture whose bits are only counted and that is not reconstructed, as a first pass's B
// picture: with all its levels kept, and with the first alone.
void counted_levels(benchmark::State& state) {
    BlockRules rules = non_intra_rules(LevelSearch::none);
    rules.reconstructs = rules.keeps_codes = false;
    rules.keeps_levels = state.range(0) != 0;
    std::vector<Block<int16_t>> blocks = residual_blocks(state.range(1) ? 6.0f : 1.5f);
    for (Block<int16_t>& block : blocks) rules.kernels.forward_dct(block.data(), 8, block);
    CodedBlock coded;
    size_t next = 0;
    for (auto _ : state) choose_levels(rules, blocks[next++ % blocks.size()], coded);
}
BENCHMARK(counted_levels)->ArgNames({"all_levels", "grain"})->ArgsProduct({{1, 0}, {0, 1}});

// Of the levels that a search chose, in film and under grain; keeping every level under grain leaves most blocks dense.
void dequantise(benchmark::State& state) {
    const BlockRules rules = non_intra_rules(static_cast<LevelSearch>(state.range(0)));
    std::vector<CodedBlock> coded;
    size_t coefficient_count = 0;
    for (Block<int16_t>& block : residual_blocks(state.range(1) ? 6.0f : 1.5f)) {
        rules.kernels.forward_dct(block.data(), 8, block);
        choose_levels(rules, block, coded.emplace_back());
        coefficient_count += coded.back().coefficients().size();
    }
    Block<int16_t> coefficients;
    size_t next = 0;
    for (auto _ : state) dequantise(rules, coded[next++ % coded.size()], 0, coefficients);
    state.counters["coefficients"] = static_cast<double>(coefficient_count) / static_cast<double>(coded.size());
}
BENCHMARK(dequantise)->ArgNames({"search", "grain"})->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace
}  // namespace movra
