// Filters that choose, order, split and join frames.
#pragma once

#include <vector>

#include "standins/frameserver/clip.h"

namespace frameserver {

// Each frame becomes its top field, then its bottom field; `weave` is the reverse.
ClipRef separate_fields(const ClipRef& clip);
ClipRef weave(const ClipRef& clip);

// Every second frame, from frame `first` on.
ClipRef select_alternate(const ClipRef& clip, int first);

// A frame of each clip in turn.
ClipRef interleave(const std::vector<ClipRef>& clips);

// The same frames at another speed.
ClipRef assume_rate(const ClipRef& clip, AVRational rate);

// The same speed, with frames dropped or repeated.
ClipRef change_rate(const ClipRef& clip, AVRational rate);

}  // namespace frameserver
