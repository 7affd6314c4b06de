// The sums that the picture analysis is built on. Planes and strides are 16-byte aligned.
#pragma once

#include <cstdint>

#include "encoder/base/simd_level.h"

namespace movra {

// Over the luma of a macroblock, or of one of its fields.
struct SampleStats {
    int sum = 0;
    int sad = 0;     // against the frame before
    int spread = 0;  // the sum of the squares less (sum / 16) squared: for a macroblock, 256 times its variance
    bool operator==(const SampleStats&) const = default;
};

struct FieldStats {
    SampleStats top;
    SampleStats bottom;
    SampleStats macroblock;
    bool operator==(const FieldStats&) const = default;
};

struct AnalysisKernels {
    FieldStats (*field_stats_mb)(const uint8_t* current, const uint8_t* previous, int stride);

    // Only whole blocks of 256 bytes count.
    int (*plane_sad)(const uint8_t* a, const uint8_t* b, int size);

    int (*block_sum_16x16)(const uint8_t* block, int stride);
};

const AnalysisKernels& analysis_kernels(SimdLevel level);

}  // namespace movra
