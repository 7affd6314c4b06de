#include "encoder/input/gop_planner.h"

#include <gmock/gmock.h>

namespace movra {
namespace {

using testing::ElementsAre, testing::FieldsAre;

struct Scenes {
    int frames = 100;
    int complexity = 10;
    std::set<int> cuts = {};
};

std::vector<GopDecision> gops_of(const Scenes& scenes, const EncSettings& settings) {
    GopPlanner planner;
    for (int i = 0; i < scenes.frames; ++i)
        planner.score_of(i) = {scenes.cuts.contains(i) ? 16 : 15, scenes.complexity};
    std::vector<GopDecision> gops;
    while (planner.gop_start < scenes.frames)
        gops.push_back(decide_gop(planner, settings, scenes.frames - planner.gop_start));
    EXPECT_EQ(planner.gop_start, scenes.frames);
    return gops;
}

// As in "15c 14 7c", where c marks a closed GOP.
std::string lengths_of(const Scenes& scenes, const EncSettings& settings) {
    std::string text;
    for (const GopDecision& gop : gops_of(scenes, settings))
        text += std::to_string(gop.length) + (gop.closed ? "c " : " ");
    text.pop_back();
    return text;
}

EncSettings automatic(int limit) {
    EncSettings settings;
    settings.autogop_max = limit;
    return settings;
}

EncSettings fixed(int length, int b_frames, bool closed = false) {
    EncSettings settings;
    settings.autogop_flag = false;
    settings.gop_length = length;
    settings.b_frames = b_frames;
    settings.closed_gops_flag = closed;
    return settings;
}

TEST(GopPlanner, ChoosesBPicturesAndRatioByTheComplexity) {
    EncSettings settings;
    settings.max_b_frames = 3;
    constexpr int cases[][4] = {{0, 3, 3, 1},   {3, 3, 3, 3},   {4, 2, 2, 4},   {15, 2, 2, 15},
                                {16, 1, 2, 16}, {27, 1, 2, 27}, {28, 1, 1, 28}, {640, 1, 1, 32}};
    for (auto [complexity, b_pictures, b_pictures_interlaced, ratio_index] : cases) {
        for (bool interlaced : {false, true}) {
            settings.interlaced_flag = interlaced;
            EXPECT_THAT(gops_of({.complexity = complexity}, settings)[0],
                        FieldsAre(15, interlaced ? b_pictures_interlaced : b_pictures, true, ratio_index));
        }
    }
    // The first picture counts in the divisor only; a fixed GOP divides by the length that it gets.
    EXPECT_THAT(gops_of({10, 9, {9}}, automatic(15)), ElementsAre(FieldsAre(9, 2, true, 8), FieldsAre(1, 2, true, 1)));
    EXPECT_THAT(gops_of({20, 12}, fixed(15, 2))[0], FieldsAre(12, 2, true, 15));
}

// What one intake has analysed and another has not yet, or never, must not count: the frames from the second last
// of a ring of two GOPs on, and the complexity of the pass's last frame, which has no successor.
TEST(GopPlanner, DecidesFromAnalysedFramesOnly) {
    constexpr FrameScore cut = {16, 640}, busy = {15, 640};
    const struct {
        EncSettings settings;
        int frames_left;
        std::vector<int> unanalysed;
        FrameScore left_there;
        GopDecision expected;
    } cases[] = {
        {fixed(2, 0), 99, {2, 3}, busy, {2, 0, false, 5}},  // a GOP of two reaches the frame read last
        {fixed(3, 0), 99, {4, 5}, cut, {3, 0, false, 10}},  // a cut there would shorten the GOP
        {fixed(4, 0), 99, {6, 7}, cut, {4, 0, false, 10}},  // or a longer one
        {fixed(5, 1), 99, {8, 9}, cut, {5, 1, false, 10}},
        {fixed(1, 0), 99, {0, 1}, cut, {1, 0, false, 1}},  // nor close it
        {fixed(4, 1), 4, {3}, busy, {4, 1, false, 5}},     // the last frame
        {automatic(15), 10, {9}, busy, {10, 2, false, 8}},
    };
    for (const auto& [settings, frames_left, unanalysed, left_there, expected] : cases) {
        GopPlanner planner;
        planner.gop_start = 1;
        for (int i = 1; i < 100; ++i) planner.score_of(i) = {15, 10};
        for (int distance : unanalysed) planner.score_of(planner.gop_start + distance) = left_there;
        const GopDecision gop = decide_gop(planner, settings, frames_left);
        EXPECT_THAT(gop, FieldsAre(expected.length, expected.b_pictures, expected.closed, expected.gop_ratio_index))
            << settings.gop_length << " " << frames_left;
    }
}

TEST(GopPlanner, FitsTheLengthsToTheCuts) {
    const std::tuple<Scenes, EncSettings, const char*> cases[] = {
        {{50, 10, {7}}, automatic(15), "7c 15c 15 13"},
        {{60, 20}, automatic(15), "15c 14 14 10 7"},  // with one B picture, closed is odd and open is even
        {{50, 20}, automatic(12), "11c 12 12 8 7"},
        {{60, 20}, automatic(17), "17c 16 14 13"},
        {{42, 10, {6}}, automatic(18), "6c 16c 12 8"},  // a long GOP after a short one
        {{45, 10, {9}}, automatic(15), "9c 13c 12 11"},
        {{35, 10, {20}}, fixed(15, 2), "12c 8 15c"},
        {{54, 10, {6}}, fixed(24, 2), "6c 24c 24"},
        {{40}, fixed(12, 1), "12c 12 8 8"},
        {{40}, fixed(13, 1, true), "13c 13c 9c 5c"},
        {{45}, fixed(36, 0), "23c 22"},
        {{100}, fixed(36, 3), "36c 33 31"},
        {{9}, fixed(4, 3), "4c 2 3"},
        {{9}, fixed(4, 3, true), "4c 4c 1c"},
        {{3}, fixed(1, 0), "1c 1 1"},
    };
    for (const auto& [scenes, settings, lengths] : cases) EXPECT_EQ(lengths_of(scenes, settings), lengths);
}

}  // namespace
}  // namespace movra
