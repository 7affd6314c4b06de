/*
 * Predicts whole macroblocks of a noise picture from two noise references and compares every
 * sample and residual with plain arithmetic. For each macroblock the test draws two vectors that
 * stay inside the picture, runs `predict_macroblock`, then works out each plane's samples one by
 * one from the same references. The vectors must stay inside because the plain arithmetic reads
 * the reference planes without clamping.
 */
#include "encoder/motion/prediction.h"

#include <gmock/gmock.h>

#include "encoder/motion/vectors.h"
#include "tests/encoder/motion/scene.h"

namespace movra {
namespace {

// Vectors count half samples, so the target is drawn from 0 to 2 * last and the block's own
// position taken off. In a picture 112 wide, a block at 16 gets x from -32 to 160, and the top
// value is a whole step that needs no extra column.
MotionVector any_vector(Scene& scene, Position at) {
    const auto within = [&](int last) { return static_cast<int>(scene.random() % (2 * last + 1)); };
    return motion_vector(within(scene.geometry.last_mb_x) - 2 * at.x, within(scene.geometry.last_mb_y) - 2 * at.y);
}

int expected_sample(const Scene& scene, const Motion& motion, int plane, int x, int y) {
    const auto from = [&](const ThreadContext& reference, MotionVector vector) {
        // Division drops the fraction towards zero, so -3 becomes -1 where a shift would give -2.
        // In 4:2:2 the chroma keeps the full vertical vector.
        if (plane) vector.x /= 2;
        if (plane && scene.geometry.chroma_format == ChromaFormat::yuv420) vector.y /= 2;
        return predicted_sample(reference.recon_planes[plane], scene.geometry.plane_width(plane), x, y, vector);
    };
    const int forward = from(scene.forward, motion.forward), backward = from(scene.backward, motion.backward);
    if (motion.direction.use_bidirectional()) return (forward + backward + 1) / 2;
    // Unless both references are used, `use_forward` alone decides, so a direction without it
    // counts as backward.
    return motion.direction.use_forward ? forward : backward;
}

void expect_predicted(const Scene& scene, Position at, const Motion& motion) {
    MacroblockSamples<uint8_t> prediction;
    MacroblockSamples<int16_t> residual;
    predict_macroblock(scene.settings, scene.job, at, motion, prediction, residual);
    for (int plane = 0; plane < plane_count; ++plane) {
        const int width = plane ? 8 : 16, height = plane ? scene.geometry.mb_chroma_height : 16;
        for (int i = 0; i < width * height; ++i) {
            // The macroblock's index times the plane's block size: a block at x = 32 starts at 16
            // in chroma.
            const int x = at.x / 16 * width + i % width, y = at.y / 16 * height + i / width;
            const int in_plane = y * scene.geometry.plane_width(plane) + x,
                      in_block = prediction.plane_offset[plane] + i;
            const int sample = expected_sample(scene, motion, plane, x, y);
            const int difference = scene.source.planes[plane][in_plane] - sample;
            ASSERT_THAT((std::array<int, 2>{prediction.samples[in_block], residual.samples[in_block]}),
                        testing::ElementsAre(sample, difference))
                << "plane " << plane << " at " << x << ", " << y;
        }
    }
}

TEST(Prediction, FollowsTheStandardForEveryDirectionAndChromaFormat) {
    const Direction directions[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const ChromaFormat format : {ChromaFormat::yuv420, ChromaFormat::yuv422}) {
        for (const PictureType type : {PictureType::p, PictureType::b}) {
            // This size gives 7 x 5 macroblocks, enough for B pictures to cycle through the four
            // directions several times.
            Scene scene({112, 80, format}, type);
            for (int index = 0; index < scene.geometry.mb_count; ++index) {
                const Position at = scene.geometry.mb_position(index);
                const MotionVector forward = any_vector(scene, at), backward = any_vector(scene, at);
                expect_predicted(scene, at,
                                 {type == PictureType::p ? directions[0] : directions[index % 4], forward, backward});
            }
        }
    }
}

}  // namespace
}  // namespace movra
