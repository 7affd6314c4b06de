#include "encoder/input/frame_ring.h"

#include <algorithm>

namespace movra {

FrameRing::FrameRing(const EncSettings& settings, Workers& workers) : ring_size(settings.ring_size()) {
    // A slot shows this when its first fetch fails.
    RingSlot blank(settings.geometry);
    for (int plane = 0; plane < plane_count; ++plane)
        std::fill_n(blank.planes[plane], settings.geometry.plane_size(plane), black[plane]);
    slots = made_side_by_side<RingSlot>(workers, std::max(ring_size, sample_pictures), [&] { return blank; });
}

}  // namespace movra
