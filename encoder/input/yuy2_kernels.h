// Packed YUY2 frames, Y0 Cb Y1 Cr for every two pixels, split into planes.
#pragma once

#include "encoder/base/planes.h"
#include "encoder/base/simd_level.h"

namespace movra {

// The packed frame has no row gaps and is 16-byte aligned.
struct Yuy2Kernels {
    void (*yuy2_to_422)(const uint8_t* packed, Picture& into, const Geometry& geometry);

    // A chroma row is the average of two adjacent lines, whatever their fields.
    void (*yuy2_to_420_progressive)(const uint8_t* packed, Picture& into, const Geometry& geometry);
};

const Yuy2Kernels& yuy2_kernels(SimdLevel level);

}  // namespace movra
