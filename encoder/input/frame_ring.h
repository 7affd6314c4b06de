// The source pictures between their reading and their coding, and what is kept of each for the rest of the run.
#pragma once

#include <vector>

#include "encoder/base/ring_slot.h"
#include "encoder/base/settings.h"
#include "encoder/base/workers.h"

namespace movra {

// The one-pass sampling needs a slot and a context for each of these, however short the GOPs are.
inline constexpr int sample_pictures = 3;

// It has no lock: the intake writes only the slots that no picture being coded reads.
struct FrameRing {
    FrameRing() = default;
    // The slots are filled by the pool side by side.
    FrameRing(const EncSettings& settings, Workers& workers);

    // Of the pass's `index`-th frame, counted from 0.
    RingSlot& slot_of(int index) { return slots[index % ring_size]; }
    const RingSlot& slot_of(int index) const { return slots[index % ring_size]; }

    int ring_size = 0;
    std::vector<RingSlot> slots;  // at least sample_pictures
};

// Written by the first pass's intake. Entry 0 is that of `first_frame`.
struct FrameTables {
    FrameTables() = default;
    explicit FrameTables(const EncSettings& settings)
        : source_signature(settings.frames_to_encode()), frame_luma_sum(settings.frames_to_encode()) {}

    std::vector<int> source_signature;
    std::vector<int> frame_luma_sum;
};

}  // namespace movra
