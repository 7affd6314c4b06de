// The full-pel search: takes a good candidate at once, or else walks a small pattern downhill from the best one.
#pragma once

#include "encoder/motion/candidates.h"
#include "encoder/motion/sad_kernels.h"

namespace movra {

// What is looked for, and in which luma plane.
struct SearchTarget {
    const Geometry& geometry;
    SadKernel sad_16x16;
    const uint8_t* reference;
    const Block16& current_block;
};

// Both give the best position that they met. It lies inside the picture, but may lie just beyond the vector limits.
Position search_fullpel(const SearchTarget& target, PictureType type, const CandidateSet& candidates);
Position search_fullpel_fast(const SearchTarget& target, PictureType type, const CandidateSet& candidates);

}  // namespace movra
