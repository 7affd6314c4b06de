// The instruction sets that the kernels come in, and the choice among them.
#pragma once

#include <algorithm>
#include <array>

namespace movra {

enum class SimdLevel { none, mmx, sse2, sse3, ssse3, avx2 };

// The highest level of this processor. Level mmx includes the integer instructions that came with SSE.
SimdLevel detect_simd_level();

// A kernel family's members for MMX, SSE2, SSE3, SSSE3 and AVX2, as far as it has them; higher levels take the last.
template <class Kernels, size_t count>
constexpr const Kernels& for_level(const std::array<Kernels, count>& members, SimdLevel level) {
    return members[std::clamp<size_t>(static_cast<size_t>(level), 1, count) - 1];
}

}  // namespace movra
