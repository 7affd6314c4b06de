// The sample work of motion compensation: half-sample interpolation (ISO/IEC 13818-2, 7.6.4), the average of two
// predictions, and the residual. Work blocks have no row gaps. They, and rows of 16 that are written, must be aligned.
#pragma once

#include "encoder/base/simd_level.h"
#include "encoder/base/thread_context.h"
#include "encoder/motion/blocks.h"

namespace movra {

// Bit 0 is half a sample to the right, bit 1 half a sample down. Each reads one more column or row.
enum class Interpolation { copy, h, v, hv };
inline constexpr int interpolation_count = 4;

// By Interpolation.
using Interpolators = std::array<void (*)(const uint8_t* from, ptrdiff_t stride, uint8_t* to), interpolation_count>;

// A prediction into a work block, and in the same pass its residual against the source block at `source`, whose plane
// has the reference's stride. They give the sum of the residual's squares.
using ResidualInterpolators =
    std::array<int (*)(const uint8_t* from, const uint8_t* source, ptrdiff_t stride, uint8_t* to, int16_t* residual),
               interpolation_count>;
using ResidualAverage = int (*)(const uint8_t* block_a, const uint8_t* block_b, const uint8_t* source, ptrdiff_t stride,
                                uint8_t* to, int16_t* residual);

// The members for one size of block. Pointers are to a block's first sample.
struct BlockKernels {
    Interpolators to_block;               // into a work block
    ResidualInterpolators to_residual;    // by Interpolation
    ResidualAverage average_to_residual;  // of two work blocks
};

struct CompensationKernels {
    BlockKernels luma;        // 16 x 16
    BlockKernels chroma_420;  // 8 x 8
    BlockKernels chroma_422;  // 8 wide and 16 high
};

const CompensationKernels& compensation_kernels(SimdLevel level);

// A half-pel vector is whole samples, rounded down, and an Interpolation: where its prediction of the block whose own
// place in the reference plane is `place` starts, and how.
inline const uint8_t* whole_samples_from(const uint8_t* place, ptrdiff_t stride, MotionVector halfpel) {
    return sample_at(place, stride, {halfpel.x >> 1, halfpel.y >> 1});
}
inline int interpolation_of(MotionVector halfpel) { return (halfpel.x & 1) + 2 * (halfpel.y & 1); }

// The prediction into a work block.
inline void interpolate(const Interpolators& kernels, const uint8_t* place, ptrdiff_t stride, MotionVector halfpel,
                        uint8_t* to) {
    kernels[interpolation_of(halfpel)](whole_samples_from(place, stride, halfpel), stride, to);
}

}  // namespace movra
