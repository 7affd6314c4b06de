// The rows at the top and the bottom of a source picture: shifted, masked, and made up to whole macroblocks.
#pragma once

#include "encoder/base/planes.h"
#include "encoder/base/settings.h"

namespace movra {

// Repeats the source's last row down to the coded height. No decoder shows these rows, and so they cost least.
void extend_to_frame_height(Picture& picture, const Geometry& geometry);

// First the shift, then the masks, all counted within the rows that are shown. Half a chroma row is rounded down.
void shift_and_mask_picture(Picture& picture, const Geometry& geometry, const ShiftAndMask& how);

}  // namespace movra
