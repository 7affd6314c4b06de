/*
 * Collects starting positions for the motion search from vectors already found around a
 * macroblock. from_neighbours does the work for one direction, with suggest dropping positions
 * outside the picture and rounded_mean averaging the rest; P pictures may add a co-located
 * candidate.
 */
#include "encoder/motion/candidates.h"

#include "encoder/motion/vectors.h"

namespace movra {
namespace {

// Filled in place: copying an optional that was just built stalls the processor.
void suggest(std::optional<Position>& candidate, const Geometry& geometry, Position at, MotionVector fullpel) {
    const Position position = displaced(at, fullpel);
    if (is_inside(geometry, position)) candidate = position;
}

// Every position summed lies inside the picture, so the mean does too and needs no check.
Position rounded_mean(const CandidateSet& set) {
    Position sum = set.zero;
    int count = 1;
    for (const auto* neighbour : {&set.left, &set.above, &set.above_right}) {
        if (!*neighbour) continue;
        sum = {sum.x + (*neighbour)->x, sum.y + (*neighbour)->y};
        ++count;
    }
    // Adding half the count rounds to nearest: x of 16, 18 and 19 sum to 53, and (53 + 1) / 3
    // gives 18.
    return {(sum.x + count / 2) / count, (sum.y + count / 2) / count};
}

CandidateSet from_neighbours(const Geometry& geometry, const ThreadContext& context,
                             MotionVector MacroblockRecord::*fullpel, int index, Position at) {
    const auto take = [&](std::optional<Position>& candidate, int neighbour) {
        suggest(candidate, geometry, at, context.macroblocks[neighbour].*fullpel);
    };
    CandidateSet set;
    set.zero = at;
    if (at.x > 0) take(set.left, index - 1);
    if (at.y > 0) {
        const int above = index - geometry.mb_width;
        if (at.x > 0) take(set.above_left, above - 1);
        take(set.above, above);
        // In the last column above + 1 would wrap: with 45 macroblocks a row, index 89 gives 45,
        // the first of its own row.
        if (at.x < geometry.last_mb_x) take(set.above_right, above + 1);
    }
    set.mean = rounded_mean(set);
    return set;
}

}  // namespace

CandidateSet p_motion_candidates(const Geometry& geometry, const ThreadContext& context, const ThreadContext& forward,
                                 int index, Position at) {
    CandidateSet set = from_neighbours(geometry, context, &MacroblockRecord::fwd_fullpel, index, at);
    if (forward.picture_type == PictureType::p) {
        suggest(set.co_located, geometry, at, forward.macroblocks[index].fwd_fullpel);
    }
    return set;
}

// Neither set gets a co_located candidate.
BCandidates b_motion_candidates(const Geometry& geometry, const ThreadContext& context, int index, Position at) {
    return {from_neighbours(geometry, context, &MacroblockRecord::fwd_fullpel, index, at),
            from_neighbours(geometry, context, &MacroblockRecord::bwd_fullpel, index, at)};
}

}  // namespace movra
