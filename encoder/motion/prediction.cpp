#include "encoder/motion/prediction.h"

#include "encoder/motion/compensation_kernels.h"
#include "encoder/motion/vectors.h"

namespace movra {
namespace {

// A luma vector for a block of a plane that is `width` by `height` in a macroblock; ISO/IEC 13818-2, 7.6.3.7.
MotionVector scaled(int width, int height, MotionVector luma) {
    return motion_vector(width == 8 ? luma.x / 2 : luma.x, height == 8 ? luma.y / 2 : luma.y);
}

// A macroblock's block in one plane.
struct PlaneBlock {
    const BlockKernels& kernels;
    int plane;
    int width, height;
    int stride;
    int offset;  // of its first sample in the plane

    MotionVector scaled(MotionVector luma) const { return movra::scaled(width, height, luma); }
};

// Calls `predict(block)` for Y.
void for_luma_block(const Geometry& geometry, const CompensationKernels& kernels, Position at, auto predict) {
    predict(PlaneBlock{kernels.luma, 0, 16, 16, geometry.frame_width, geometry.mb_offset(0, at)});
}

// And for Cb and Cr.
void for_chroma_blocks(const Geometry& geometry, const CompensationKernels& kernels, Position at, auto predict) {
    const int height = geometry.mb_chroma_height, offset = geometry.mb_offset(1, at);
    const BlockKernels& chroma = height == 8 ? kernels.chroma_420 : kernels.chroma_422;
    predict(PlaneBlock{chroma, 1, 8, height, geometry.half_width, offset});
    predict(PlaneBlock{chroma, 2, 8, height, geometry.half_width, offset});
}

void predict_from(const ThreadContext& reference, MotionVector vector, const PlaneBlock& block, uint8_t* to) {
    interpolate(block.kernels.to_block, reference.recon_planes[block.plane] + block.offset, block.stride,
                block.scaled(vector), to);
}

// Into work blocks, with the residual against the source block at `source`. Gives the sum of the residual's squares.
int predict_block(const PictureJob& job, const Motion& motion, const PlaneBlock& block, const uint8_t* source,
                  uint8_t* to, int16_t* residual) {
    if (motion.direction.use_bidirectional()) {
        Block16 forward, backward;
        predict_from(*job.forward, motion.forward, block, forward.data());
        predict_from(*job.backward, motion.backward, block, backward.data());
        return block.kernels.average_to_residual(forward.data(), backward.data(), source, block.stride, to, residual);
    }
    const bool forward = motion.direction.use_forward || job.type == PictureType::p;
    const ThreadContext& reference = forward ? *job.forward : *job.backward;
    const MotionVector vector = block.scaled(forward ? motion.forward : motion.backward);
    const uint8_t* from = whole_samples_from(reference.recon_planes[block.plane] + block.offset, block.stride, vector);
    return block.kernels.to_residual[interpolation_of(vector)](from, source, block.stride, to, residual);
}

// One plane's block, at that plane's place in the prediction and the residual.
int predict_plane_block(const PictureJob& job, const Motion& motion, const PlaneBlock& block,
                        MacroblockSamples<uint8_t>& prediction, MacroblockSamples<int16_t>& residual) {
    const int first = prediction.plane_offset[block.plane];
    return predict_block(job, motion, block, job.source->planes[block.plane] + block.offset, prediction.samples + first,
                         residual.samples + first);
}

// Asks for what coding a macroblock reads and writes of one plane's block, `width` by `height`, whose first sample is
// at `offset` in the plane. Inlined always: see prefetch_rows(). Without the block's kernels, which the asking doesn't
// need.
template <int width, int height>
[[gnu::always_inline]] inline void prefetch_plane_block(const PictureJob& job, int plane, int stride, int offset,
                                                        const Motion* estimated, bool reconstructed) {
    // A block's rows in the source and the reconstruction lie within a line each, as planes and strides are aligned;
    // the references' reach a sample further, for the interpolation, and a row further down.
    prefetch_rows<height>(job.source->planes[plane] + offset, stride);
    if (reconstructed) prefetch_rows<height, true>(job.context->recon_planes[plane] + offset, stride);
    const auto reference = [&](const ThreadContext& context, MotionVector vector) __attribute__((always_inline)) {
        prefetch_rows<height + 1>(
            whole_samples_from(context.recon_planes[plane] + offset, stride, scaled(width, height, vector)), stride,
            width);
    };
    if (!estimated) return;
    if (estimated->direction.use_forward || job.type == PictureType::p) reference(*job.forward, estimated->forward);
    if (estimated->direction.use_backward) reference(*job.backward, estimated->backward);
}

}  // namespace

void prefetch_macroblock(const Geometry& geometry, const PictureJob& job, Position at, const Motion* estimated,
                         bool reconstructed) {
    prefetch_plane_block<16, 16>(job, 0, geometry.frame_width, geometry.mb_offset(0, at), estimated, reconstructed);
    const int offset = geometry.mb_offset(1, at);
    for (int plane = 1; plane < plane_count; ++plane) {
        if (geometry.mb_chroma_height == 8) {
            prefetch_plane_block<8, 8>(job, plane, geometry.half_width, offset, estimated, reconstructed);
        } else {
            prefetch_plane_block<8, 16>(job, plane, geometry.half_width, offset, estimated, reconstructed);
        }
    }
}

[[gnu::flatten]] Energy predict_macroblock(const EncSettings& settings, const PictureJob& job, Position at,
                                           const Motion& motion, MacroblockSamples<uint8_t>& prediction,
                                           MacroblockSamples<int16_t>& residual) {
    Energy energy = predict_luma(settings, job, at, motion, prediction, residual);
    energy.chroma = predict_chroma(settings, job, at, motion, prediction, residual);
    return energy;
}

[[gnu::flatten]] Energy predict_luma(const EncSettings& settings, const PictureJob& job, Position at,
                                     const Motion& motion, MacroblockSamples<uint8_t>& prediction,
                                     MacroblockSamples<int16_t>& residual) {
    Energy energy = {};
    for_luma_block(settings.geometry, compensation_kernels(settings.simd_level), at, [&](const PlaneBlock& block) {
        energy.luma = predict_plane_block(job, motion, block, prediction, residual);
    });
    return energy;
}

[[gnu::flatten]] int predict_chroma(const EncSettings& settings, const PictureJob& job, Position at,
                                    const Motion& motion, MacroblockSamples<uint8_t>& prediction,
                                    MacroblockSamples<int16_t>& residual) {
    int energy = 0;
    for_chroma_blocks(settings.geometry, compensation_kernels(settings.simd_level), at, [&](const PlaneBlock& block) {
        energy += predict_plane_block(job, motion, block, prediction, residual);
    });
    return energy;
}

}  // namespace movra
