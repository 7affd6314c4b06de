// The DPCM of the lossless copy. Planes are 16-byte aligned; counts are multiples of 32 and widths multiples of 8.
#pragma once

#include <cstdint>

#include "encoder/base/simd_level.h"

namespace movra {

struct LosslessKernels {
    void (*widen_bytes)(const uint8_t* bytes, int16_t* words, int count);

    // Clamps to 0..255.
    void (*narrow_words)(const int16_t* words, uint8_t* bytes, int count);

    // A sample is predicted by the one above; in the first row by the one four places to its left, or by 0.
    void (*lls_dpcm_forward)(const int16_t* samples, int16_t* differences, int width, int height);
    void (*lls_dpcm_inverse)(const int16_t* differences, int16_t* samples, int width, int height);
};

const LosslessKernels& lossless_kernels(SimdLevel level);

}  // namespace movra
