// Frame rates that are seldom written exactly.
#pragma once

#include <cmath>

#include "standins/video/ffmpeg.h"

namespace video {

// The NTSC rate that lies within `tolerance` frames a second of `rate`, or else `rate`.
inline AVRational snapped_to_ntsc(AVRational rate, double tolerance) {
    for (AVRational ntsc : {AVRational{24000, 1001}, AVRational{30000, 1001}, AVRational{60000, 1001}}) {
        if (std::abs(av_q2d(rate) - av_q2d(ntsc)) < tolerance) return ntsc;
    }
    return rate;
}

}  // namespace video
