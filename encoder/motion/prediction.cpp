#include "encoder/motion/prediction.h"

#include "encoder/motion/compensation_kernels.h"
#include "encoder/motion/vectors.h"

namespace movra {
namespace {

// A macroblock's block in one plane.
struct PlaneBlock {
    const BlockKernels& kernels;
    int plane;
    int width, height;
    int stride;
    int offset;  // of its first sample in the plane

    // ISO/IEC 13818-2, 7.6.3.7.
    MotionVector scaled(MotionVector luma) const {
        return motion_vector(width == 8 ? luma.x / 2 : luma.x, height == 8 ? luma.y / 2 : luma.y);
    }
};

// Calls `predict(block)` for Y, Cb and Cr.
void for_each_block(const Geometry& geometry, const CompensationKernels& kernels, Position at, auto predict) {
    predict(PlaneBlock{kernels.luma, 0, 16, 16, geometry.frame_width, geometry.mb_offset(0, at)});

    const int height = geometry.mb_chroma_height, offset = geometry.mb_offset(1, at);
    const BlockKernels& chroma = height == 8 ? kernels.chroma_420 : kernels.chroma_422;
    predict(PlaneBlock{chroma, 1, 8, height, geometry.half_width, offset});
    predict(PlaneBlock{chroma, 2, 8, height, geometry.half_width, offset});
}

// Where a prediction goes, and the kernels that write there.
struct Target {
    const Interpolators& interpolators;
    uint8_t* samples;
    int stride;
};

void predict_from(const ThreadContext& reference, MotionVector vector, const PlaneBlock& block, const Target& target) {
    interpolate(target.interpolators, reference.recon_planes[block.plane] + block.offset, block.stride,
                block.scaled(vector), target.samples);
}

void predict_block(const PictureJob& job, const Motion& motion, const PlaneBlock& block, const Target& target) {
    if (motion.direction.use_bidirectional()) {
        Block16 forward, backward;
        predict_from(*job.forward, motion.forward, block, {block.kernels.to_block, forward.data(), block.width});
        predict_from(*job.backward, motion.backward, block, {block.kernels.to_block, backward.data(), block.width});
        block.kernels.average_to_frame(forward.data(), backward.data(), target.stride, target.samples);
    } else if (motion.direction.use_forward || job.type == PictureType::p) {
        predict_from(*job.forward, motion.forward, block, target);
    } else {
        predict_from(*job.backward, motion.backward, block, target);
    }
}

}  // namespace

[[gnu::flatten]] Energy predict_macroblock(const EncSettings& settings, const PictureJob& job, Position at,
                                           const Motion& motion, MacroblockSamples<uint8_t>& prediction,
                                           MacroblockSamples<int16_t>& residual) {
    Energy energy = {};
    for_each_block(settings.geometry, compensation_kernels(settings.simd_level), at, [&](const PlaneBlock& block) {
        const int first = prediction.plane_offset[block.plane];
        predict_block(job, motion, block, {block.kernels.to_block, prediction.samples + first, block.width});
        (block.plane ? energy.chroma : energy.luma) +=
            block.kernels.residual_to_block(job.source->planes[block.plane] + block.offset, block.stride,
                                            prediction.samples + first, residual.samples + first);
    });
    return energy;
}

}  // namespace movra
