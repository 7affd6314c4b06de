// The hot kernels of motion estimation and prediction: the time of one call, with its data in the cache.
#include <cmath>

#include "bench/levels.h"
#include "bench/pictures.h"
#include "encoder/motion/compensation_kernels.h"
#include "encoder/motion/halfpel_kernels.h"
#include "encoder/motion/prediction.h"
#include "encoder/motion/sad_kernels.h"
#include "encoder/motion/search.h"

namespace movra {
namespace {

// 720 is a multiple of 16, so the sample's offset, 21 * 720 + 37 = 15157, lies 5 past a multiple
// of 16, and loads from it can't rely on alignment. The position is also inside the picture, so
// the half-pel kernels find samples on every side of the block.
constexpr Position unaligned = {37, 21};

// The window points into the picture's own luma plane and copies nothing, so the picture must
// outlive it.
Window window_in(const Picture& picture) {
    return {sample_at(picture.luma(), pal.frame_width, unaligned), pal.frame_width};
}

void sad_16x16(benchmark::State& state) {
    const auto kernel = sad_kernels(level_of(state)).sad_16x16;
    const Picture reference = noise();
    const Block16 current{};
    for (auto _ : state) benchmark::DoNotOptimize(kernel(window_in(reference).block, pal.frame_width, current));
}

void sad_bidir_16x16(benchmark::State& state) {
    const auto kernel = sad_kernels(level_of(state)).sad_bidir_16x16;
    const Block16 forward{}, backward{}, current{};
    for (auto _ : state) benchmark::DoNotOptimize(kernel(forward, backward, current));
}

// One forward block against the nine backward ones of a joint search.
void sad_bidir_16x16_x9(benchmark::State& state) {
    const auto kernel = sad_kernels(level_of(state)).sad_bidir_16x16_x9;
    const Block16 forward{}, current{};
    const BidirBlocks backward{};
    BidirSads sads;
    for (auto _ : state) {
        kernel(forward, backward, current, sads);
        // The sums come back through a parameter, so they are marked as used here and not by way
        // of a return value.
        benchmark::DoNotOptimize(sads);
    }
}

// With the centre measured, or handed over from the full-pel search.
void halfpel_sad9(benchmark::State& state, int centre_sad) {
    // The table holds one kernel for each case of the picture's edge. The interior one fits, as
    // the block at (37, 21) touches no border.
    const auto kernel = halfpel_kernels(level_of(state)).halfpel_sad9[static_cast<int>(Edge::interior)];
    const Picture reference = noise();
    const Block16 current{};
    PositionSads sads;
    for (auto _ : state) kernel(window_in(reference), current, centre_sad, sads);
}

void halfpel_sad9_store(benchmark::State& state) {
    // This kernel also writes the predicted blocks and is given no centre sum, unlike
    // halfpel_sad9.
    const auto kernel = halfpel_kernels(level_of(state)).halfpel_sad9_store;
    const Picture reference = noise();
    const Block16 current{};
    PositionSads sads;
    PositionBlocks blocks;
    for (auto _ : state) kernel(window_in(reference), current, sads, blocks);
}

// The pair of a diagonal forward and a diagonal backward prediction, the dearest.
void halfpel_sad_bidir(benchmark::State& state) {
    const auto kernel = halfpel_kernels(level_of(state)).halfpel_sad_bidir;
    const Picture forward = noise(), backward = noise();
    const Block16 current{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernel(window_in(forward), 1, window_in(backward), 8, current));
    }
}

// A whole full-pel search of one macroblock: its candidates, then the walk down a smooth slope to a match six samples
// to the right and four up.
void fullpel_search(benchmark::State& state, EncoderProfile profile) {
    const SearchKernels& kernels = search_kernels(level_of(state));
    const FullpelSearch search = profile == EncoderProfile::fast ? kernels.search_fullpel_fast : kernels.search_fullpel;
    Picture reference = noise();
    // The two waves swing by 50 each and the noise adds 0 to 7, so the values stay between 28 and
    // 235 and never wrap in a byte. At (0, 0), for example, the sum is 128 + 0 + 50 and the noise,
    // from 178 to 185. A wave repeats after about 44 columns or 31 rows, which keeps a match six
    // columns and four rows away on the same slope. The noise is read from the sample that is then
    // overwritten.
    for (int i = 0; i < pal.luma_size; ++i) {
        const int x = i % pal.frame_width, y = i / pal.frame_width;
        reference.luma()[i] =
            static_cast<uint8_t>(128 + 50 * std::sin(x / 7.0) + 50 * std::cos(y / 5.0) + reference.luma()[i] % 8);
    }
    constexpr Position at = {320, 256};
    Block16 current;
    const uint8_t* match = sample_at(reference.luma(), pal.frame_width, displaced(at, {6, -4}));
    // Row i / 16 and column i % 16 of the match: i = 35 reads match[2 * 720 + 3]. The copy is
    // exact, so the sum of differences is 0 at (326, 252).
    for (int i = 0; i < 256; ++i) current[i] = match[i / 16 * pal.frame_width + i % 16];
    const SearchTarget target = {pal, reference.luma(), current};
    CandidateSet candidates;
    // Both candidates are the macroblock's own position, so neither hands the search its match.
    candidates.zero = candidates.mean = at;
    for (auto _ : state) benchmark::DoNotOptimize(search(target, PictureType::p, candidates));
}

void mc_16x16_to_block(benchmark::State& state, Interpolation mode) {
    const auto kernel = compensation_kernels(level_of(state)).luma.to_block[static_cast<int>(mode)];
    const Picture reference = noise();
    Block16 block;
    for (auto _ : state) kernel(window_in(reference).block, pal.frame_width, block.data());
}

// A luma prediction with its residual and their energy, in one pass.
void mc_16x16_to_residual(benchmark::State& state, Interpolation mode) {
    const auto kernel = compensation_kernels(level_of(state)).luma.to_residual[static_cast<int>(mode)];
    const Picture reference = noise(), source = noise();
    Block16 prediction;
    // An int16_t array is only sure of two-byte alignment; 16 bytes suit the aligned loads and
    // stores of SSE.
    alignas(16) int16_t residual[256];
    for (auto _ : state) {
        // One stride serves the reference and the source, as both are PAL pictures.
        benchmark::DoNotOptimize(
            kernel(window_in(reference).block, window_in(source).block, pal.frame_width, prediction.data(), residual));
    }
}

// Three planes with their residuals, at the dearest kind of vector.
void macroblock_prediction(benchmark::State& state, Direction direction) {
    EncSettings settings;
    settings.geometry = pal;
    settings.simd_level = level_of(state);
    const RingSlot source(pal);
    // One context is both the forward and the backward reference; the two predictions differ by
    // their vectors alone.
    ThreadContext reference(pal);
    reference.recon_planes = noise();
    const PictureJob job = {.source = &source, .forward = &reference, .backward = &reference, .type = PictureType::b};
    MacroblockSamples<uint8_t> prediction;
    MacroblockSamples<int16_t> residual;
    // Vectors count half samples, so odd components interpolate both ways. Halved towards zero for
    // 4:2:0 chroma, 3, 7, -7 and -3 become 1, 3, -3 and -1, which are odd again, so chroma
    // interpolates both ways too.
    for (auto _ : state)
        predict_macroblock(settings, job, {32, 32}, {direction, {3, 7}, {-7, -3}}, prediction, residual);
}

BENCHMARK(sad_16x16)->Apply(each_level_to_avx2);
BENCHMARK(sad_bidir_16x16)->Apply(each_level_to_avx2);
BENCHMARK(sad_bidir_16x16_x9)->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(halfpel_sad9, measured, unknown_sad)->Apply(each_level_to_avx2);
// The 0 only stands for a sum already known. It isn't the true one of noise against a zero block,
// which doesn't matter, as only the time is reported.
BENCHMARK_CAPTURE(halfpel_sad9, given, 0)->Apply(each_level_to_avx2);
BENCHMARK(halfpel_sad9_store)->Apply(each_level_to_avx2);
BENCHMARK(halfpel_sad_bidir)->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(fullpel_search, normal, EncoderProfile::normal)->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(fullpel_search, fast, EncoderProfile::fast)->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(mc_16x16_to_block, copy, Interpolation::copy)->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(mc_16x16_to_block, v, Interpolation::v)->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(mc_16x16_to_block, hv, Interpolation::hv)->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(mc_16x16_to_residual, copy, Interpolation::copy)->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(mc_16x16_to_residual, hv, Interpolation::hv)->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(macroblock_prediction, forward, Direction{true, false})->Apply(each_level_to_avx2);
BENCHMARK_CAPTURE(macroblock_prediction, bidirectional, Direction{true, true})->Apply(each_level_to_avx2);

}  // namespace
}  // namespace movra
