// Convolution3D: every sample becomes a mean of the 3 x 3 x 3 around it in space and time. A neighbour that differs
// by more than a threshold counts as the sample itself, which spares edges and motion.
#pragma once

#include <string_view>

#include "standins/frameserver/clip.h"

namespace frameserver {

struct Denoising {
    bool flat;  // all neighbours weigh the same, instead of 1-2-1 in each direction
    int luma_threshold;
    int chroma_threshold;
    int temporal_luma_threshold;
    int temporal_chroma_threshold;
    // Where the frames before and after together differ by more than this many thresholds, both are left out.
    // Negative: nowhere.
    double influence;
};

// The name is taken in any case.
Denoising denoising_preset(std::string_view name);

ClipRef denoise(const ClipRef& clip, const Denoising& settings, const std::shared_ptr<CacheBudget>& budget);

}  // namespace frameserver
