/*
 * Checks the scene change score, which weighs how far a frame's difference stands out from those
 * of its neighbours, and the measures that feed it. Each test describes a few frames that depart
 * from a calm clip, and scores_of() runs them through one metric in order, because the metric
 * carries its state from frame to frame. A score needs the following frame too, so the last frame
 * gets none.
 */
#include "encoder/input/scene_change.h"

#include <gmock/gmock.h>

namespace movra {
namespace {

using testing::ElementsAre;

struct Frame {
    int difference = 2;  // of its luma to the frame before
    int luma_sum = 1000;
    int activity = 1000;
    int mb_brightness = 0;
};

// The scores of all but the last frame, after `calm` plain frames whose own scores are left out.
std::vector<int> scores_of(std::vector<Frame> frames, int calm = 4) {
    frames.insert(frames.begin(), calm, Frame());
    const auto record_of = [](const Frame& frame) {
        PictureRecord record;
        // A macroblock has 256 samples, so this is the sum that gives it the mean brightness asked
        // for.
        record.macroblocks = {{.mb_pixel_sum = 256 * frame.mb_brightness}};
        record.luma_sum = frame.luma_sum;
        record.frame_activity = frame.activity;
        return record;
    };
    SceneMetric metric;
    std::vector<int> scores;
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const Frame& next = frames[i + 1];
        scores.push_back(scene_change_metric(metric, record_of(frames[i]), record_of(next), {next.difference, 0, 0}));
    }
    return {scores.begin() + calm, scores.end()};
}

TEST(SceneChange, ScoresAJumpAgainstBothNeighbours) {
    EXPECT_THAT(scores_of({{41, 1500}, {4, 1500}}), ElementsAre(29));  // 39 / 2 + 37 / 4
    // A neighbour of 0 counts as 1 here: 38 / 2 + 39 / 1 = 58.
    EXPECT_THAT(scores_of({{40, 0, 0}, {0, 0, 0}}), ElementsAre(58));
}

TEST(SceneChange, IgnoresTheFirstThreeFramesAndTheOneAfterACut) {
    EXPECT_THAT(scores_of({{40, 1500}, {}}, 2), ElementsAre(0));
    EXPECT_THAT(scores_of({{40, 1500}, {}}, 3), ElementsAre(38));
    // The first score is 38 / 2 + 210 / 250 = 19.84, rounded to 20. The next frame differs far
    // more, yet gets 0 because it follows a cut.
    EXPECT_THAT(scores_of({{40, 1500}, {250, 3000}, {}}), ElementsAre(20, 0));
}

TEST(SceneChange, IgnoresAJumpThatChangesLittleElse) {
    const std::pair<Frame, int> cases[] = {
        {{40, 1130, 1270, 0}, 0},   // all three just within their bounds...
        {{40, 1140, 1270, 0}, 38},  // ...and each just beyond
        {{40, 1130, 1290, 0}, 38},  {{40, 1130, 1270, 30}, 38},
        {{40, 1005, 9000, 200}, 0},  // the same brightness outweighs the rest
    };
    // The calm frames on both sides have a difference of 2, so a jump that is not ignored scores
    // 38 / 2 + 38 / 2 = 38.
    for (const auto& [frame, score] : cases) EXPECT_THAT(scores_of({frame, {}}), ElementsAre(score));
}

TEST(SceneChange, WeighsChromaFourTimesAndCapsTheComplexity) {
    PictureRecord record;
    record.luma_sad = 3 * 256 + 255;
    record.cb_sad = 100;
    record.cr_sad = 64;
    // Luma is 1023 / 256, truncated to 3. Chroma is multiplied by 4 before the division by its 64
    // samples: 400 / 64 gives 6, where dividing first would give 4.
    EXPECT_THAT(difference_measures(record, {16, 16, ChromaFormat::yuv420}), ElementsAre(3, 6, 4));
    EXPECT_EQ(complexity_of({3, 6, 4}), 13);
    EXPECT_EQ(complexity_of({200, 300, 400}), 640);
}

}  // namespace
}  // namespace movra
