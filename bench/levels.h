// Runs a benchmark once for each SIMD level of this processor: BENCHMARK(name)->Apply(each_level).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>

#include "encoder/base/simd_level.h"

namespace movra {

// For the families whose AVX2 level takes their SSSE3 member.
inline void each_level(benchmark::internal::Benchmark* family) {
    family->ArgName("level")->DenseRange(1, static_cast<int>(std::min(detect_simd_level(), SimdLevel::ssse3)));
}

// For those that have a member for AVX2, of its own or theirs compiled for it.
inline void each_level_to_avx2(benchmark::internal::Benchmark* family) {
    family->ArgName("level")->DenseRange(1, static_cast<int>(detect_simd_level()));
}

inline SimdLevel level_of(const benchmark::State& state) { return static_cast<SimdLevel>(state.range(0)); }

}  // namespace movra
