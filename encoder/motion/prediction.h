// Motion-compensated prediction, and the residual that it leaves.
#pragma once

#include <cstdint>

#include "encoder/base/settings.h"
#include "encoder/base/thread_context.h"

namespace movra {

// Macroblock rows first..end-1. A picture is predicted band by band, so that a band is still in the cache when coded.
struct RowRange {
    int first;
    int end;
};

// Fill those rows of the context's pred_planes and resid_planes, by each macroblock's half-pel vectors and, in a
// B picture, its saved_direction.
void predict_p_picture(const EncSettings& settings, const PictureJob& job, RowRange rows);
void predict_b_picture(const EncSettings& settings, const PictureJob& job, RowRange rows);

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

// The same for a single macroblock and any motion, into work blocks: how the coders try another choice.
void predict_macroblock(const EncSettings& settings, const PictureJob& job, Position at, const Motion& motion,
                        MacroblockSamples<uint8_t>& prediction, MacroblockSamples<int16_t>& residual);

}  // namespace movra
