// The second pass's byte limits: two successive anchors and a B picture behind them fit the VBV buffer together.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "encoder/base/mpeg2.h"
#include "encoder/rate/first_pass_sizes.h"

namespace movra {

// The picture_limit_table: for every picture, in coding order, its share of the tightest window that it belongs to.
// `planned_bits_cum` are the plan's, by GOP, up to and including it.
std::vector<int> limit_picture_bits(const FirstPassSizes& sizes, MpegLevel level,
                                    std::span<const int64_t> planned_bits_cum);

}  // namespace movra
