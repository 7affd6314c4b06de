// What one look at a source picture finds: its activity, whether its fields differ, and how much it has changed.
#pragma once

#include "encoder/base/ring_slot.h"
#include "encoder/base/settings.h"

namespace movra {

// The larger over the smaller. Two zeros give NaN, which passes no threshold.
template <class Int>
float ratio_of(Int a, Int b) {
    return static_cast<float>(std::max(a, b)) / static_cast<float>(std::min(a, b));
}

// The sum of the luma block at the centre, by which the second pass knows the frame again.
int signature_of(const Picture& picture, const EncSettings& settings);

// Fills the slot's record, all but its frame number.
void analyse_picture(RingSlot& slot, const Picture& previous, const EncSettings& settings);

}  // namespace movra
