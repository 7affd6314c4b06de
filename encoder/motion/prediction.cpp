#include "encoder/motion/prediction.h"

#include "encoder/motion/compensation_kernels.h"
#include "encoder/motion/vectors.h"

namespace movra {
namespace {

// A macroblock's block in the luma plane or in the two chroma planes, with the vectors that apply there.
struct Block {
    const BlockKernels& kernels;
    int width;
    int stride;
    Position at;
    Motion motion;
};

// Calls `predict(plane, block)` for Y, Cb and Cr. The chroma vectors are those of ISO/IEC 13818-2, 7.6.3.7.
void for_each_block(const Geometry& geometry, const CompensationKernels& kernels, Position at, const Motion& motion,
                    auto predict) {
    predict(0, Block{kernels.luma, 16, geometry.frame_width, at, motion});

    const bool half_height = geometry.chroma_format == ChromaFormat::yuv420;
    const auto scaled = [&](MotionVector luma) {
        return half_height ? halved(luma) : motion_vector(luma.x / 2, luma.y);
    };
    const Block chroma = {half_height ? kernels.chroma_420 : kernels.chroma_422,
                          8,
                          geometry.half_width,
                          {at.x / 2, half_height ? at.y / 2 : at.y},
                          {motion.direction, scaled(motion.forward), scaled(motion.backward)}};
    predict(1, chroma);
    predict(2, chroma);
}

// The reference and the vector of a block that is not bidirectional.
struct Source {
    const uint8_t* reference;
    MotionVector vector;
};

Source single_source(const PictureJob& job, int plane, const Motion& motion) {
    if (motion.direction.use_forward || job.type == PictureType::p)
        return {job.forward->recon_planes[plane], motion.forward};
    return {job.backward->recon_planes[plane], motion.backward};
}

void predict_bidirectional(const PictureJob& job, int plane, const Block& block, uint8_t* target, int target_stride,
                           Position to) {
    Block16 forward, backward;
    interpolate_to_block(block.kernels, job.forward->recon_planes[plane], block.stride, block.at, block.motion.forward,
                         forward.data());
    interpolate_to_block(block.kernels, job.backward->recon_planes[plane], block.stride, block.at,
                         block.motion.backward, backward.data());
    block.kernels.average_to_frame(forward.data(), backward.data(), target_stride, target, to);
}

void predict_to_frame(const PictureJob& job, int plane, const Block& block) {
    uint8_t* target = job.context->pred_planes[plane];
    if (block.motion.direction.use_bidirectional()) {
        predict_bidirectional(job, plane, block, target, block.stride, block.at);
    } else {
        const auto [reference, vector] = single_source(job, plane, block.motion);
        interpolate_to_frame(block.kernels, reference, block.stride, block.at, vector, target);
    }
}

void predict_to_block(const PictureJob& job, int plane, const Block& block, uint8_t* target) {
    if (block.motion.direction.use_bidirectional()) {
        predict_bidirectional(job, plane, block, target, block.width, {});
    } else {
        const auto [reference, vector] = single_source(job, plane, block.motion);
        interpolate_to_block(block.kernels, reference, block.stride, block.at, vector, target);
    }
}

void residual_of_row(const Geometry& geometry, const CompensationKernels& kernels, const PictureJob& job, int row) {
    for (int plane = 0; plane < plane_count; ++plane) {
        const int count = geometry.plane_width(plane) * (plane ? geometry.mb_chroma_height : 16), first = row * count;
        kernels.block_residual(job.source->planes[plane] + first, job.context->pred_planes[plane] + first,
                               job.context->resid_planes[plane] + first, count);
    }
}

void predict_rows(const EncSettings& settings, const PictureJob& job, RowRange rows, auto motion_of) {
    const Geometry& geometry = settings.geometry;
    const CompensationKernels& kernels = compensation_kernels(settings.simd_level);
    for (int row = rows.first; row < rows.end; ++row) {
        for (int column = 0; column < geometry.mb_width; ++column) {
            const Motion motion = motion_of(job.context->macroblocks[row * geometry.mb_width + column]);
            for_each_block(geometry, kernels, {16 * column, 16 * row}, motion,
                           [&](int plane, const Block& block) { predict_to_frame(job, plane, block); });
        }
        residual_of_row(geometry, kernels, job, row);
    }
}

}  // namespace

[[gnu::flatten]] void predict_p_picture(const EncSettings& settings, const PictureJob& job, RowRange rows) {
    predict_rows(settings, job, rows, [](const MacroblockRecord& record) {
        return Motion{{.use_forward = true}, record.fwd_halfpel, {}};
    });
}

[[gnu::flatten]] void predict_b_picture(const EncSettings& settings, const PictureJob& job, RowRange rows) {
    predict_rows(settings, job, rows, [](const MacroblockRecord& record) {
        return Motion{record.saved_direction, record.fwd_halfpel, record.bwd_halfpel};
    });
}

[[gnu::flatten]] void predict_macroblock(const EncSettings& settings, const PictureJob& job, Position at,
                                         const Motion& motion, MacroblockSamples<uint8_t>& prediction,
                                         MacroblockSamples<int16_t>& residual) {
    const CompensationKernels& kernels = compensation_kernels(settings.simd_level);
    for_each_block(settings.geometry, kernels, at, motion, [&](int plane, const Block& block) {
        const int offset = prediction.plane_offset[plane];
        predict_to_block(job, plane, block, prediction.samples + offset);
        block.kernels.residual_to_block(job.source->planes[plane], block.stride, block.at, prediction.samples + offset,
                                        residual.samples + offset);
    });
}

}  // namespace movra
