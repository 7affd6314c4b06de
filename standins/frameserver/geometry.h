// Filters that change the size of the picture.
#pragma once

#include "standins/frameserver/clip.h"

namespace frameserver {

ClipRef lanczos_resize(const ClipRef& clip, int width, int height);

// A width or height of 0 or less counts from the right or bottom edge.
ClipRef crop(const ClipRef& clip, int left, int top, int width, int height);

ClipRef add_borders(const ClipRef& clip, int left, int top, int right, int bottom);

}  // namespace frameserver
