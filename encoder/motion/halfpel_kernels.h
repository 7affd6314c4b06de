// The SADs of a full-pel block and of the eight positions half a sample around it, from one call.
// They only serve to choose: their diagonal positions are averages of averages, not the prediction that is coded.
#pragma once

#include "encoder/base/simd_level.h"
#include "encoder/motion/blocks.h"

namespace movra {

// The slots: the centre, then its neighbours in raster order. In half samples.
inline constexpr int slot_count = 9;
inline constexpr int centre_slot = 0;
inline constexpr std::array<int, slot_count> halfpel_dx = {0, -1, 0, 1, -1, 1, -1, 0, 1};
inline constexpr std::array<int, slot_count> halfpel_dy = {0, -1, -1, -1, 0, 0, 1, 1, 1};

using PositionSads = std::array<int, slot_count>;

inline constexpr int unknown_sad = -1;
using PositionBlocks = std::array<Block16, slot_count>;

// Where a block lies against the border of the picture.
enum class Edge { interior, top_left, top, top_right, left, right, bottom_left, bottom, bottom_right };
inline constexpr int edge_count = 9;

// A full-pel block of a plane, and the ring of samples around it as far as the picture has them.
struct Window {
    const uint8_t* block;
    ptrdiff_t stride;
};

struct HalfpelKernels {
    // By Edge. The slots beyond that edge get excluded_sad, and nothing is read for them. The centre's SAD, where the
    // full-pel search has measured it already, is taken as given; unknown_sad has it measured.
    std::array<void (*)(Window, const Block16& current, int centre_sad, PositionSads&), edge_count> halfpel_sad9;

    // For the interior: also keeps the nine predictions.
    void (*halfpel_sad9_store)(Window, const Block16& current, PositionSads&, PositionBlocks&);

    // For the interior: the SAD of the average of two of those predictions, one at a slot of each window. Where no
    // more than the best pair is tried, this spares storing all nine of each.
    int (*halfpel_sad_bidir)(Window forward, int forward_slot, Window backward, int backward_slot,
                             const Block16& current);
};

const HalfpelKernels& halfpel_kernels(SimdLevel level);

}  // namespace movra
