// Where the full-pel search of a macroblock starts: the positions that the vectors found so far suggest.
#pragma once

#include <optional>

#include "encoder/base/thread_context.h"

namespace movra {

// Positions in the reference picture. A candidate is missing when there is no such macroblock or when its vector
// leads out of the picture from here.
struct CandidateSet {
    Position zero;
    std::optional<Position> left, above_left, above, above_right, co_located;
    Position mean;  // of zero, left, above and above_right
    bool operator==(const CandidateSet&) const = default;
};

struct BCandidates {
    CandidateSet forward, backward;
};

// The macroblocks before `index`, which lies at `at`, must have their full-pel vectors.
CandidateSet p_motion_candidates(const Geometry& geometry, const ThreadContext& context, const ThreadContext& forward,
                                 int index, Position at);
BCandidates b_motion_candidates(const Geometry& geometry, const ThreadContext& context, int index, Position at);

}  // namespace movra
