// Holds a GOP to the maximum bitrate by raising its quantisers.
#pragma once

#include <cstdint>

#include "encoder/base/settings.h"
#include "encoder/rate/picture_quants.h"

namespace movra {

// True when the quantisers were raised and the GOP is to be coded again; false when it keeps the maximum or they are
// exhausted. `reencode_count` counts the requests so far.
bool limit_max_bitrate(PictureQuants& quants, int64_t gop_bitrate, int reencode_count, const EncSettings& settings);

// The same, in steps that get smaller as the quantisers get coarser.
bool limit_max_bitrate_single_pass(PictureQuants& quants, int64_t gop_bitrate, int reencode_count,
                                   const EncSettings& settings);

}  // namespace movra
