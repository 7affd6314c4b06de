// Spreads a picture's quantiser over its macroblocks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "encoder/base/settings.h"
#include "encoder/base/thread_context.h"

namespace movra {

inline constexpr int aq_class_bits = 3;

// Sorts the macroblocks into the classes of the adaptive quantiser, from flat to busy.
void classify_activity(const PictureRecord& source, std::span<MacroblockRecord> macroblocks);

// The quantiser_scale_code of every macroblock. The quantiser's fraction is the share of the rows that take the next
// coarser code: the busiest rows, where it shows least. The adaptive quantiser then moves the codes by class.
std::vector<uint8_t> assign_mb_quant(const EncSettings& settings, const PassFlags& pass, const PictureJob& job,
                                     float quantiser);

}  // namespace movra
