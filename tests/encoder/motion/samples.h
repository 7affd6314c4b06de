// Test data for motion, and the plain arithmetic of ISO/IEC 13818-2 to hold the kernels against.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <vector>

#include "encoder/base/simd_level.h"
#include "encoder/base/thread_context.h"

namespace movra {

inline void PrintTo(MotionVector vector, std::ostream* out) { *out << '(' << vector.x << ", " << vector.y << ')'; }
inline void PrintTo(Position at, std::ostream* out) { *out << '(' << at.x << ", " << at.y << ')'; }

inline std::vector<SimdLevel> supported_levels() {
    std::vector<SimdLevel> levels;
    for (int level = 1; level <= static_cast<int>(detect_simd_level()); ++level) levels.push_back(SimdLevel{level});
    return levels;
}

inline void fill_randomly(std::span<uint8_t> samples, std::mt19937& random) {
    for (uint8_t& sample : samples) sample = static_cast<uint8_t>(random());
}

// The prediction of sample (x, y), 7.6.4.
inline int predicted_sample(const uint8_t* plane, int stride, int x, int y, MotionVector halfpel) {
    const uint8_t* at = plane + (y + (halfpel.y >> 1)) * stride + x + (halfpel.x >> 1);
    const int right = halfpel.x & 1, down = (halfpel.y & 1) * stride;
    return (at[0] + at[right] + at[down] + at[down + right] + 2) / 4;
}

}  // namespace movra
