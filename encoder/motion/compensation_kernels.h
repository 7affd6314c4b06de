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

// The members for one size of block. The arrays are by Interpolation.
struct BlockKernels {
    using ToFrame = void (*)(const uint8_t* reference, int stride, Position from, uint8_t* plane, Position to);
    using ToBlock = void (*)(const uint8_t* reference, int stride, Position from, uint8_t* block);

    std::array<ToFrame, interpolation_count> to_frame;
    std::array<ToBlock, interpolation_count> to_block;
    void (*average_to_frame)(const uint8_t* block_a, const uint8_t* block_b, int stride, uint8_t* plane, Position to);
    void (*residual_to_block)(const uint8_t* source, int stride, Position at, const uint8_t* block, int16_t* residual);
};

struct CompensationKernels {
    BlockKernels luma;        // 16 x 16
    BlockKernels chroma_420;  // 8 x 8
    BlockKernels chroma_422;  // 8 wide and 16 high

    // Source less prediction, over aligned arrays of a multiple of 16 samples.
    void (*block_residual)(const uint8_t* source, const uint8_t* prediction, int16_t* residual, int count);
};

const CompensationKernels& compensation_kernels(SimdLevel level);

// A half-pel vector is whole samples, rounded down, and an Interpolation.
constexpr Position whole_part(Position at, MotionVector halfpel) {
    return {at.x + (halfpel.x >> 1), at.y + (halfpel.y >> 1)};
}
constexpr int half_part(MotionVector halfpel) { return (halfpel.x & 1) + 2 * (halfpel.y & 1); }

// The prediction of the block at `at`, into a work block or into the same place of another plane.
inline void interpolate_to_block(const BlockKernels& kernels, const uint8_t* reference, int stride, Position at,
                                 MotionVector halfpel, uint8_t* block) {
    kernels.to_block[half_part(halfpel)](reference, stride, whole_part(at, halfpel), block);
}

inline void interpolate_to_frame(const BlockKernels& kernels, const uint8_t* reference, int stride, Position at,
                                 MotionVector halfpel, uint8_t* plane) {
    kernels.to_frame[half_part(halfpel)](reference, stride, whole_part(at, halfpel), plane, at);
}

}  // namespace movra
