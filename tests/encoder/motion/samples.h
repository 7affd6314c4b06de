// The plain arithmetic of ISO/IEC 13818-2 to hold the kernels against, and how vectors are printed.
#pragma once

#include <cstdint>
#include <ostream>

#include "encoder/base/thread_context.h"

namespace movra {

inline void PrintTo(MotionVector vector, std::ostream* out) { *out << '(' << vector.x << ", " << vector.y << ')'; }
inline void PrintTo(Position at, std::ostream* out) { *out << '(' << at.x << ", " << at.y << ')'; }

// The prediction of sample (x, y), 7.6.4.
inline int predicted_sample(const uint8_t* plane, int stride, int x, int y, MotionVector halfpel) {
    const uint8_t* at = plane + (y + (halfpel.y >> 1)) * stride + x + (halfpel.x >> 1);
    const int right = halfpel.x & 1, down = (halfpel.y & 1) * stride;
    return (at[0] + at[right] + at[down] + at[down + right] + 2) / 4;
}

}  // namespace movra
