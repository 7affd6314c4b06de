// The full-pel search: takes a good candidate at once, or else walks a small pattern downhill from the best one.
// One body over its SAD kernel, compiled once per level with the kernel inline: a call a position would cost nearly
// as much as the SAD itself.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <optional>

#include "encoder/motion/candidates.h"
#include "encoder/motion/estimation.h"
#include "encoder/motion/sad_kernels.h"
#include "encoder/motion/vectors.h"

namespace movra {

// What is looked for, and in which luma plane.
struct SearchTarget {
    const Geometry& geometry;
    const uint8_t* reference;
    const Block16& current_block;
};

namespace fullpel {

struct Match {
    Position at;
    int sad = excluded_sad;
};

}  // namespace fullpel

// Both give the best position that they met, and its SAD. It lies inside the picture, but may lie just beyond the
// vector limits.
using FullpelSearch = fullpel::Match (*)(const SearchTarget& target, PictureType type, const CandidateSet& candidates);

struct SearchKernels {
    FullpelSearch search_fullpel;        // normal and best
    FullpelSearch search_fullpel_small;  // normal searching again: the small pattern only
    FullpelSearch search_fullpel_fast;   // fast: the small pattern, from fewer neighbours
};

const SearchKernels& search_kernels(SimdLevel level);

namespace fullpel {

// A SAD below its threshold ends the search.
struct Thresholds {
    int zero_threshold;
    int left_threshold;
};

inline constexpr Thresholds p_thresholds = {328, 272};
inline constexpr Thresholds b_thresholds = {272, 328};
inline constexpr int mean_threshold = 256;

template <size_t size>
struct Pattern {
    static constexpr unsigned all_points = (1 << size) - 1;

    std::array<MotionVector, size> points;

    // After a move to point d, a bit for each point that the step before has not measured.
    std::array<unsigned, size> fresh_points{};

    // How far the points lie from the centre along either axis, in samples.
    int reach = 0;

    constexpr Pattern(std::array<MotionVector, size> offsets) : points(offsets) {
        for (const MotionVector point : points) reach = std::max({reach, std::abs(point.x), std::abs(point.y)});
        for (size_t d = 0; d < size; ++d) {
            for (size_t k = 0; k < size; ++k) {
                const MotionVector sum = motion_vector(points[d].x + points[k].x, points[d].y + points[k].y);
                if (sum != MotionVector{} && std::ranges::count(points, sum) == 0) fresh_points[d] |= 1 << k;
            }
        }
    }
};

inline constexpr Pattern<8> pattern_8({{{0, -2}, {-1, -1}, {1, -1}, {-2, 0}, {2, 0}, {-1, 1}, {1, 1}, {0, 2}}});
inline constexpr Pattern<4> pattern_4({{{0, -1}, {-1, 0}, {1, 0}, {0, 1}}});

template <SadKernel sad>
int sad_at(const SearchTarget& target, const uint8_t* block) {
    return sad(block, target.geometry.frame_width, target.current_block);
}

template <SadKernel sad>
Match match_at(const SearchTarget& target, Position at) {
    return {at, sad_at<sad>(target, sample_at(target.reference, target.geometry.frame_width, at))};
}

// A tie goes to the first.
inline Match better(Match first, Match second) { return second.sad < first.sad ? second : first; }

// Neighbours often share a vector, and so a position: each position among the candidates is measured once.
template <SadKernel sad>
class CandidateMatches {
public:
    explicit CandidateMatches(const SearchTarget& target) : target_(target) {}

    Match at(Position position) {
        for (int i = 0; i < count_; ++i) {
            if (known_[i].at == position) return known_[i];
        }
        return known_[count_++] = match_at<sad>(target_, position);
    }
    Match at(const std::optional<Position>& position) { return position ? at(*position) : Match{}; }

private:
    const SearchTarget& target_;
    std::array<Match, 7> known_;  // one for each member of a CandidateSet
    int count_ = 0;
};

struct Start {
    Match best;
    bool good_enough;
};

// Which neighbours' vectors a search measures beyond those that may end it at once. Profile fast leaves out the
// macroblock above and to the left and the one at the same place in the reference: they seldom lead where the others
// don't, and without them the reel's and film grain's streams came out within 0.01 dB.
enum class Neighbours { all, fewer };

template <SadKernel sad, Neighbours neighbours = Neighbours::all>
Start try_candidates(const SearchTarget& target, PictureType type, const CandidateSet& candidates) {
    CandidateMatches<sad> matches(target);
    Match zero, left;
    if (type == PictureType::p) {
        if (zero = matches.at(candidates.zero); zero.sad < p_thresholds.zero_threshold) return {zero, true};
        if (left = matches.at(candidates.left); left.sad < p_thresholds.left_threshold) return {left, true};
    } else {
        if (left = matches.at(candidates.left); left.sad < b_thresholds.left_threshold) return {left, true};
        if (zero = matches.at(candidates.zero); zero.sad < b_thresholds.zero_threshold) return {zero, true};
    }
    const Match mean = matches.at(candidates.mean);
    if (mean.sad < mean_threshold) return {mean, true};

    Match best = better(zero, left);
    if constexpr (neighbours == Neighbours::all) {
        for (const auto* other :
             {&candidates.above_left, &candidates.above, &candidates.above_right, &candidates.co_located}) {
            best = better(best, matches.at(*other));
        }
    } else {
        for (const auto* other : {&candidates.above, &candidates.above_right}) best = better(best, matches.at(*other));
    }
    best = better(best, mean);
    return {best, best.sad <= mean_threshold};
}

// The points' places in the reference plane from the centre's, in samples: worked out once a search.
template <size_t size>
std::array<ptrdiff_t, size> offsets_in(const SearchTarget& target, const Pattern<size>& pattern) {
    std::array<ptrdiff_t, size> offsets;
    for (size_t k = 0; k < size; ++k)
        offsets[k] = pattern.points[k].y * target.geometry.frame_width + pattern.points[k].x;
    return offsets;
}

// Measures some points of the pattern around the best match and moves it to the best of them. Gives the points that
// are left to measure around it: none when it stayed. Most centres lie so far inside the picture that all their points
// do, and then none is checked.
template <SadKernel sad, size_t size>
unsigned step(const SearchTarget& target, const Pattern<size>& pattern, const std::array<ptrdiff_t, size>& offsets,
              unsigned points, Match& best) {
    const Geometry& geometry = target.geometry;
    const int reach = pattern.reach;
    const bool all_inside = is_inside(geometry, displaced(best.at, motion_vector(-reach, -reach))) &&
                            is_inside(geometry, displaced(best.at, motion_vector(reach, reach)));
    const uint8_t* centre = sample_at(target.reference, geometry.frame_width, best.at);
    SmallestSad smallest;
    for (; points; points &= points - 1) {
        const int k = std::countr_zero(points);
        if (!all_inside && !is_inside(geometry, displaced(best.at, pattern.points[k]))) continue;
        smallest.offer(k, sad_at<sad>(target, centre + offsets[k]));
    }
    if (smallest.sad() >= best.sad) return 0;
    best = {displaced(best.at, pattern.points[smallest.number()]), smallest.sad()};
    return pattern.fresh_points[smallest.number()];
}

template <SadKernel sad, size_t size>
Match descend(const SearchTarget& target, const Pattern<size>& pattern, Position origin, Match best) {
    const auto offsets = offsets_in(target, pattern);
    unsigned points = pattern.all_points;
    do {
        points = step<sad>(target, pattern, offsets, points, best);
    } while (points && best.sad >= mean_threshold && std::abs(best.at.x - origin.x) <= max_fullpel_x &&
             std::abs(best.at.y - origin.y) <= max_fullpel_y);
    return best;
}

}  // namespace fullpel

template <SadKernel sad>
[[gnu::flatten]] fullpel::Match search_fullpel(const SearchTarget& target, PictureType type,
                                               const CandidateSet& candidates) {
    using namespace fullpel;
    auto [best, good_enough] = try_candidates<sad>(target, type, candidates);
    if (good_enough) return best;
    best = descend<sad>(target, pattern_8, candidates.zero, best);
    step<sad>(target, pattern_4, offsets_in(target, pattern_4), pattern_4.all_points, best);
    return best;
}

template <SadKernel sad, fullpel::Neighbours neighbours>
[[gnu::flatten]] fullpel::Match search_fullpel_small(const SearchTarget& target, PictureType type,
                                                     const CandidateSet& candidates) {
    using namespace fullpel;
    const auto [best, good_enough] = try_candidates<sad, neighbours>(target, type, candidates);
    return good_enough ? best : descend<sad>(target, pattern_4, candidates.zero, best);
}

}  // namespace movra
