// Msharpen: sharpens luma at edges only, so that the noise of flat areas is not raised with it.
#pragma once

#include "standins/frameserver/clip.h"

namespace frameserver {

struct Sharpening {
    int threshold = 10;  // the step in the blurred picture that makes an edge
    int strength = 100;
    bool mask = false;  // shows the edges, white on black, instead
    bool highq = true;  // looks for steps across and down as well as along the diagonals
};

ClipRef sharpen(const ClipRef& clip, const Sharpening& settings);

}  // namespace frameserver
