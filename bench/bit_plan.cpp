// The plan of a second pass over 200,000 frames, for an ordinary film and for one that takes the most iterations.
#include "encoder/rate/bit_plan.h"

#include <benchmark/benchmark.h>

#include <random>

#include "bench/pictures.h"

namespace movra {
namespace {

// One GOP in a hundred is `peak_factor` times as large as the others. Large peaks take up the bits in the first stages
// and are then capped, which leaves the others an average that neither the last stage nor the unit steps can reach.
void bit_plan(benchmark::State& state, int gop_length, int peak_factor, float zone_factor) {
    EncSettings settings;
    settings.geometry = pal;
    settings.bitrate = 8'000'000;

    FirstPassSizes sizes;
    std::minstd_rand random;
    const int64_t luma_sum = int64_t{100} * gop_length * settings.geometry.luma_size;
    for (int gop = 0; gop < 200'000 / gop_length; ++gop) {
        const int bits = gop_length * (40'000 + random() % 40'000) * (gop % 100 ? 1 : peak_factor);
        sizes.gops.push_back({gop_length, bits, zone_factor, 1, luma_sum});
    }
    for (auto _ : state) benchmark::DoNotOptimize(plan_bits(settings, sizes, [](int) {}));
}
BENCHMARK_CAPTURE(bit_plan, film, 15, 2, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bit_plan, out_of_reach, 1, 1000, 0.1f)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace movra
