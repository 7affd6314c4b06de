// Motion-compensated prediction, and the residual that it leaves.
#pragma once

#include <cstdint>

#include "encoder/base/settings.h"
#include "encoder/base/thread_context.h"

namespace movra {

// How one macroblock is predicted.
struct Motion {
    Direction direction;
    MotionVector forward, backward;  // in half samples; zero where the direction is not used
    bool operator==(const Motion&) const = default;
};

// One macroblock without row gaps: 16 x 16 luma, then at 256 Cb and at 384 Cr, 8 wide and 8 or 16 high.
template <class Sample>
struct alignas(16) MacroblockSamples {
    static constexpr int size = 512;
    static constexpr int plane_offset[plane_count] = {0, 256, 384};
    Sample samples[size];
};

// Sums of squares.
struct Energy {
    int total() const { return luma + chroma; }
    int luma;
    int chroma;
};

// The prediction of one macroblock by a motion, and the residual that it leaves, into work blocks. Gives the residual's
// energy.
Energy predict_macroblock(const EncSettings& settings, const PictureJob& job, Position at, const Motion& motion,
                          MacroblockSamples<uint8_t>& prediction, MacroblockSamples<int16_t>& residual);

// The same in two steps, for a caller that may give a prediction up on its luma alone and so spare the chroma: the
// luma, with the chroma's energy 0, then the chroma, which gives its energy.
Energy predict_luma(const EncSettings& settings, const PictureJob& job, Position at, const Motion& motion,
                    MacroblockSamples<uint8_t>& prediction, MacroblockSamples<int16_t>& residual);
int predict_chroma(const EncSettings& settings, const PictureJob& job, Position at, const Motion& motion,
                   MacroblockSamples<uint8_t>& prediction, MacroblockSamples<int16_t>& residual);

// Asks the caches, ahead of a macroblock's coding, for what it reads and writes: its source block, where it is
// `reconstructed` its place in the reconstruction, and where it has an `estimated` motion, the rows of the references
// that predict it so. The vectors of the directions that the motion doesn't use are not read, and need not be zero.
void prefetch_macroblock(const Geometry& geometry, const PictureJob& job, Position at, const Motion* estimated,
                         bool reconstructed);

}  // namespace movra
