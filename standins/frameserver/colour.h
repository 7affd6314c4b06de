// Filters that work on chroma alone.
#pragma once

#include "standins/frameserver/clip.h"

namespace frameserver {

// With `interlaced` the chroma of the two fields is not mixed.
ClipRef convert_chroma(const ClipRef& clip, Chroma chroma, bool interlaced);

// 4:1:1 video, as NTSC DV is, has true chroma in every second chroma column only. The others become the mean of
// their neighbours.
ClipRef reinterpolate_411(const ClipRef& clip);

}  // namespace frameserver
