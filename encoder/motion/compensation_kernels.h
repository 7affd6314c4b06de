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

// The members for one size of block. Pointers are to a block's first sample.
struct BlockKernels {
    Interpolators to_block;  // into a work block
    void (*average_to_frame)(const uint8_t* block_a, const uint8_t* block_b, ptrdiff_t stride, uint8_t* to);
    // Gives the sum of the residual's squares.
    int (*residual_to_block)(const uint8_t* source, ptrdiff_t stride, const uint8_t* block, int16_t* residual);
};

struct CompensationKernels {
    BlockKernels luma;        // 16 x 16
    BlockKernels chroma_420;  // 8 x 8
    BlockKernels chroma_422;  // 8 wide and 16 high
};

const CompensationKernels& compensation_kernels(SimdLevel level);

// The prediction of the block whose own place in the reference plane is `place`, into a work block. A half-pel vector
// is whole samples, rounded down, and an Interpolation.
inline void interpolate(const Interpolators& kernels, const uint8_t* place, ptrdiff_t stride, MotionVector halfpel,
                        uint8_t* to) {
    const uint8_t* from = sample_at(place, stride, {halfpel.x >> 1, halfpel.y >> 1});
    kernels[(halfpel.x & 1) + 2 * (halfpel.y & 1)](from, stride, to);
}

}  // namespace movra
