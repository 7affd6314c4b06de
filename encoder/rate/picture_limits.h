// The second pass's byte limits: two successive anchors and a B picture behind them fit the VBV buffer together.
#pragma once

#include <vector>

#include "encoder/base/mpeg2.h"
#include "encoder/rate/first_pass_sizes.h"

namespace movra {

// The picture_limit_table: for every picture, in coding order, its share of the tightest window that it belongs to.
std::vector<int> limit_picture_bits(const FirstPassSizes& sizes, MpegLevel level);

}  // namespace movra
