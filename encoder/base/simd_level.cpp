/*
 * Probes the processor's instruction sets from oldest to newest and returns the level just below
 * the first one missing.
 */
#include "encoder/base/simd_level.h"

namespace movra {

SimdLevel detect_simd_level() {
    const bool supported[] = {__builtin_cpu_supports("mmx") && __builtin_cpu_supports("sse"),
                              __builtin_cpu_supports("sse2") != 0,
                              __builtin_cpu_supports("sse3") != 0,
                              __builtin_cpu_supports("ssse3") != 0,
                              __builtin_cpu_supports("avx2") != 0};
    // Without SSSE3 the index is 3, sse3, even if AVX2 is there.
    return static_cast<SimdLevel>(std::ranges::find(supported, false) - supported);
}

}  // namespace movra
