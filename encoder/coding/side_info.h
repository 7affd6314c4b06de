// A picture's record in the pass database: the decisions and vectors that the second pass codes it with again.
#pragma once

#include <span>

#include "encoder/base/settings.h"
#include "encoder/base/thread_context.h"

namespace movra {

inline constexpr uint32_t side_info_marker = 0x101;
inline constexpr uint32_t side_info_true = 0xF;  // a picture's flags take four bits

// The f_codes that the record of a picture of that type holds, in their order.
std::span<FCode FCodes::*const> recorded_f_codes(PictureType type);

// Of the picture just coded, into its context's side_info_record.
void put_side_info_record(const EncSettings& settings, const PictureJob& job);

}  // namespace movra
