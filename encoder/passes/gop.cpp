/*
 * Sums up a GOP's coded size from the contexts that its jobs point to, as they stand at the call.
 */
#include "encoder/passes/gop.h"

#include "encoder/base/numbers.h"

namespace movra {

std::vector<PictureSize> Gop::picture_sizes() const {
    std::vector<PictureSize> sizes;
    for (const PictureJob& job : jobs) sizes.push_back({job.context->picture_bytes(), job.type});
    return sizes;
}

int64_t Gop::picture_bits() const {
    int64_t bits = 0;
    for (const PictureJob& job : jobs) bits += job.context->picture_bits();
    return bits;
}

// 3,000,000 bits in 15 pictures at 25 a second give 5,000,000.
int64_t Gop::gop_bitrate(double frame_rate) const { return truncated<int64_t>(picture_bits() * frame_rate / length()); }

}  // namespace movra
