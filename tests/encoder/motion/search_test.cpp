/*
 * Checks the full-pel motion search in two halves: which start positions are gathered from
 * neighbouring macroblocks, and where the search goes from them. Most search tests replace the SAD
 * kernel with a function that turns a block's address back into a position and looks up an
 * invented SAD there, so thresholds and ties can be set exactly. The last test uses real samples
 * and requires the search table of each level to end at the same place, with the same sum, as the
 * searches built on a plain SAD.
 */
#include "encoder/motion/search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "tests/encoder/fixtures.h"
#include "tests/encoder/motion/samples.h"

namespace movra {
namespace {

constexpr std::nullopt_t none = std::nullopt;

TEST(Candidates, ComeFromTheNeighboursThatExistAndFit) {
    // Three by three macroblocks, so blocks may start at 0 to 32 on both axes and index 4 is the
    // centre, with neighbours on all sides.
    constexpr Geometry size(48, 48, ChromaFormat::yuv420);
    ThreadContext context(size), forward(size);
    const MotionVector vectors[] = {{9, 0}, {-3, 4}, {-20, 1}, {2, -16}, {1, 17}, {5, 5}};
    // Set for the upper two rows only. Some point out of the picture on purpose: from index 4, the
    // vector (-20, 1) of macroblock 2 leads to x = -4, so that candidate is dropped.
    for (int i = 0; i < 6; ++i) context.macroblocks[i].fwd_fullpel = vectors[i];
    // The fields run zero, left, above left, above, above right, co-located, mean. The mean counts
    // the zero position but not the one above left: for index 4, (16, 16), (18, 0) and (13, 20)
    // give (16, 12), while (25, 16) has no part in it.
    const std::pair<int, CandidateSet> cases[] = {
        {0, {{0, 0}, none, none, none, none, none, {0, 0}}},
        {1, {{16, 0}, {{25, 0}}, none, none, none, none, {21, 0}}},  // 20.5 rounds up
        {3, {{0, 16}, none, none, {{9, 16}}, none, none, {5, 16}}},
        {4, {{16, 16}, {{18, 0}}, {{25, 16}}, {{13, 20}}, none, none, {16, 12}}},
        {5, {{32, 16}, none, {{29, 20}}, {{12, 17}}, none, none, {22, 17}}},
        {6, {{0, 32}, none, none, {{2, 16}}, none, none, {1, 24}}},
    };
    for (const auto& [index, expected] : cases) {
        EXPECT_EQ(p_motion_candidates(size, context, forward, index, expected.zero), expected) << index;
        EXPECT_EQ(b_motion_candidates(size, context, index, expected.zero).forward, expected) << index;
    }

    // The only backward vector set, so the other neighbours yield the block's own position. The
    // mean of three times (16, 16) and (14, 26) is (15.5, 18.5), rounded up to (16, 19).
    context.macroblocks[2].bwd_fullpel = {-2, 10};
    const Position at = {16, 16};
    const CandidateSet backward = {at, at, at, at, {{14, 26}}, none, {16, 19}};
    EXPECT_EQ(b_motion_candidates(size, context, 4, at).backward, backward);
}

TEST(Candidates, OnlyAPReferenceGivesACoLocatedOne) {
    ThreadContext context(pal), forward(pal);
    forward.macroblocks[0].fwd_fullpel = {6, 8};
    forward.picture_type = PictureType::i;
    EXPECT_EQ(p_motion_candidates(pal, context, forward, 0, {}), CandidateSet{});
    forward.picture_type = PictureType::p;
    // The co-located position stays out of the mean, which would otherwise be (3, 4).
    EXPECT_EQ(p_motion_candidates(pal, context, forward, 0, {}),
              (CandidateSet{{}, none, none, none, none, {{6, 8}}, {}}));
}

// Stands in for the reference picture: the SAD at each position.
using Landscape = std::function<int(Position)>;

// The kernel learns its position from where the block lies in this plane.
const std::vector<uint8_t> plane(pal.frame_width* pal.frame_height);
// The SAD kernel is a template argument with a fixed signature and cannot carry a landscape, so it
// finds the current one here. `search_in` must set it before each search, and the landscape has to
// outlive that search.
const Landscape* searched = nullptr;

int look_up(const uint8_t* block, ptrdiff_t stride, const Block16&) {
    EXPECT_EQ(stride, pal.frame_width);
    const ptrdiff_t offset = block - plane.data();
    const Position at = {static_cast<int>(offset % stride), static_cast<int>(offset / stride)};
    // A block that began left of the picture would come out at the end of the row above.
    EXPECT_TRUE(offset >= 0 && at.x <= pal.last_mb_x && at.y <= pal.last_mb_y);
    return (*searched)(at);
}

// The same searches as in production, but built around `look_up`. The small pattern comes in two
// forms that differ in how many neighbours they measure.
constexpr FullpelSearch normal_search = search_fullpel<look_up>,
                        small_search = search_fullpel_small<look_up, fullpel::Neighbours::all>,
                        fast_search = search_fullpel_small<look_up, fullpel::Neighbours::fewer>;

// The SAD handed over with the position must be the one measured there: the half-pel refinement starts from it.
Position search_in(const Landscape& landscape, FullpelSearch search, PictureType type, const CandidateSet& candidates) {
    searched = &landscape;
    // The block is left empty because `look_up` ignores its contents.
    const fullpel::Match best = search({pal, plane.data(), Block16{}}, type, candidates);
    EXPECT_EQ(best.sad, landscape(best.at));
    return best.at;
}

using Dips = std::vector<std::pair<Position, int>>;

// Everything not listed costs 1000, so a search can only be drawn to the listed positions. The
// dips are captured by copy, so the landscape does not depend on the caller's list.
Landscape plateau_with(const Dips& dips) {
    return [dips](Position at) {
        const auto dip = std::ranges::find(dips, at, &Dips::value_type::first);
        return dip == dips.end() ? 1000 : dip->second;
    };
}

TEST(Search, TakesCandidatesByThresholdThenByOrder) {
    constexpr PictureType p = PictureType::p, b = PictureType::b;
    // Candidates lie ten samples apart on the plateau. `beside_above` is no candidate, so only a
    // walk that sets out from `above` can find it.
    constexpr Position zero = {100, 100}, left = {110, 100}, above = {120, 100}, co_located = {130, 100},
                       mean = {140, 100}, beside_above = {121, 100};
    constexpr Position above_left = {150, 100};
    const CandidateSet candidates = {zero, left, above_left, above, none, co_located, mean};
    // Profile fast measures neither the macroblock above and to the left nor the one at the same place.
    const std::tuple<PictureType, Dips, Position, Position> cases[] = {
        {p, {{zero, 327}, {left, 0}}, zero, zero},
        {p, {{zero, 328}, {left, 271}, {mean, 0}}, left, left},
        {p, {{left, 272}, {mean, 255}, {above, 0}}, mean, mean},
        {b, {{left, 327}, {zero, 0}}, left, left},
        {b, {{left, 328}, {zero, 271}, {mean, 0}}, zero, zero},
        {b, {{zero, 272}, {mean, 256}, {co_located, 255}}, co_located, mean},
        {p, {{zero, 400}, {above_left, 200}, {above, 250}}, above_left, above},
        {b, {{zero, 400}, {left, 400}}, zero, zero},
        {p, {{above, 256}, {co_located, 256}, {mean, 256}, {beside_above, 0}}, above, above},
        {p, {{above, 257}, {beside_above, 0}}, beside_above, beside_above},
    };
    for (const auto& [type, dips, expected, fast] : cases) {
        for (const FullpelSearch search : {normal_search, small_search})
            EXPECT_EQ(search_in(plateau_with(dips), search, type, candidates), expected)
                << testing::PrintToString(dips);
        EXPECT_EQ(search_in(plateau_with(dips), fast_search, type, candidates), fast) << testing::PrintToString(dips);
    }
}

TEST(Search, WalksItsPatternDownhill) {
    const auto cone = [](Position tip) -> Landscape {
        // One sample costs 10 across and 11 down, so each step towards the tip pays off. The floor
        // of 400 stays above the early stop near 256, which would otherwise end the walk before
        // the tip.
        return [tip](Position at) { return 400 + 10 * std::abs(at.x - tip.x) + 11 * std::abs(at.y - tip.y); };
    };
    const struct {
        const char* what;
        Landscape landscape;
        Position start, normal, fast;
    } cases[] = {
        {"to the bottom", cone({93, 120}), {100, 100}, {93, 120}, {93, 120}},
        {"to a corner", cone({-9, -9}), {16, 16}, {0, 0}, {0, 0}},
        {"to the far corner", cone({999, 999}), {688, 544}, {704, 560}, {704, 560}},
        {"just past the horizontal limit", cone({700, 96}), {96, 96}, {96 + 255, 96}, {96 + 253, 96}},
        {"just past the vertical limit", cone({96, 0}), {96, 96}, {96, 96 - 65}, {96, 96 - 63}},
        {"to the first of equals",
         plateau_with({{{7, 9}, 500}, {{11, 9}, 500}, {{9, 8}, 600}, {{9, 10}, 600}}),
         {9, 9},
         {7, 9},
         {9, 8}},
        {"on at 256, not below", plateau_with({{{11, 9}, 256}, {{13, 9}, 255}, {{15, 9}, 0}}), {9, 9}, {13, 9}, {9, 9}},
    };
    for (const auto& [what, landscape, start, normal, fast] : cases) {
        // Start and mean are the same position and the rest are absent, so the walk can only begin
        // at `start`.
        const CandidateSet candidates = {start, none, none, none, none, none, start};
        EXPECT_EQ(search_in(landscape, normal_search, PictureType::p, candidates), normal) << what;
        EXPECT_EQ(search_in(landscape, fast_search, PictureType::p, candidates), fast) << what;
    }
}

int plain_sad(const uint8_t* block, ptrdiff_t stride, const Block16& current) {
    int sum = 0;
    for (int i = 0; i < 256; ++i) sum += std::abs(block[i / 16 * stride + i % 16] - current[i]);
    return sum;
}

// Each level's table holds its three searches, over a SAD that counts as the plain one does. On a
// picture of fine waves the two patterns stop in different dips.
TEST(Search, EveryLevelWalksWhereThePlainSadLeads) {
    constexpr Geometry size(160, 96, ChromaFormat::yuv420);
    std::mt19937 random(3);
    std::vector<uint8_t> reference(size.luma_size);
    for (int i = 0; i < size.luma_size; ++i) {
        const int x = i % size.frame_width, y = i / size.frame_width;
        // Values run from 20 to 251, so the cast never wraps. The waves repeat about every 12
        // columns and 11 lines, which puts several dips within reach of a search.
        reference[i] = static_cast<uint8_t>(120 + 50 * std::sin(x / 1.9) + 50 * std::cos(y / 1.7) + random() % 32);
    }
    const std::pair<Position, MotionVector> cases[] = {{{64, 32}, {7, -5}},  {{0, 0}, {3, 6}},   {{144, 80}, {-9, -2}},
                                                       {{16, 48}, {-12, 1}}, {{80, 16}, {2, 3}}, {{32, 64}, {-5, -7}}};
    bool patterns_differ = false;
    for (const auto& [at, motion] : cases) {
        Block16 current;
        // The current block is cut from the reference itself, so a perfect match with a SAD of 0
        // exists at the displaced position, though a walk may settle in another dip before it.
        const uint8_t* moved = sample_at(reference.data(), size.frame_width, displaced(at, motion));
        for (int i = 0; i < 256; ++i) current[i] = moved[i / 16 * size.frame_width + i % 16];
        const SearchTarget target = {size, reference.data(), current};
        const CandidateSet candidates = {at, none, none, none, none, none, at};
        const fullpel::Match normal = search_fullpel<plain_sad>(target, PictureType::p, candidates),
                             small = search_fullpel_small<plain_sad, fullpel::Neighbours::all>(target, PictureType::p,
                                                                                               candidates),
                             fast = search_fullpel_small<plain_sad, fullpel::Neighbours::fewer>(target, PictureType::p,
                                                                                                candidates);
        // A search that stayed at its start would make the comparison of levels below say little.
        EXPECT_NE(normal.at, at);
        patterns_differ |= normal.at != fast.at;
        // Position and sum must both agree, since the sum is handed on with the position.
        const auto same = [](fullpel::Match a, fullpel::Match b) { return a.at == b.at && a.sad == b.sad; };
        for (const SimdLevel level : supported_levels()) {
            SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level));
            EXPECT_TRUE(same(search_kernels(level).search_fullpel(target, PictureType::p, candidates), normal));
            EXPECT_TRUE(same(search_kernels(level).search_fullpel_small(target, PictureType::p, candidates), small));
            EXPECT_TRUE(same(search_kernels(level).search_fullpel_fast(target, PictureType::p, candidates), fast));
        }
    }
    // At least one case has to end differently for the normal and the fast pattern; otherwise a
    // table with these two swapped would pass unnoticed.
    EXPECT_TRUE(patterns_differ);
}

}  // namespace
}  // namespace movra
