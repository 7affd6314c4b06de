// The video buffering verifier of ISO/IEC 13818-2 annex C, for variable bitrate. All spans are in coding order.
#pragma once

#include <span>
#include <vector>

#include "encoder/base/settings.h"
#include "encoder/rate/first_pass_sizes.h"
#include "encoder/rate/gop_tables.h"
#include "encoder/rate/pulldown.h"

namespace movra {

// In bits.
struct VbvState {
    explicit VbvState(const EncSettings& settings);

    int vbv_size;
    int vbv_critical_level;
    int vbv_bits_per_period;  // what enters while two fields are on display
    int vbv_bits_per_three_fields;
    int vbv_fullness = vbv_size;  // before the next GOP
    int vbv_minimum = vbv_size;   // within the GOP checked last, at least 0
    bool underflowed = false;     // in that GOP
    int anchor_fields = 2;        // of the last anchor, which is shown while the next one is decoded
};

inline constexpr int picture_margin_bits = 144;

// What leaves the buffer with each picture: its bits, the margin, and with the first the headers before the GOP.
std::vector<int> gop_picture_bits(std::span<const PictureSize> gop, int header_bits);

// The bits that enter after each picture. Once for every GOP, however often it is coded: it moves anchor_fields on.
std::vector<int> vbv_refills(VbvState& vbv, const GopTables& tables, const GopPulldown& pulldown);

enum class VbvVerdict { accept, critical, underflow };

// Rejecting raises the quantiser factors of the pictures to blame. Accepting sets the GOP's factors back to 1 and moves
// vbv_fullness on. Without `may_reject` it accepts whatever it finds.
VbvVerdict vbv_check_gop(VbvState& vbv, std::span<const int> picture_bits, std::span<const int> refills,
                         std::span<float> factors, bool may_reject);

// Byte limits for the last coding of a GOP. When every picture keeps its limit, the buffer doesn't underflow and ends
// at the critical level or above, as far as the rate allows. Only the pictures that have to shrink get less than their
// size in `gop`.
std::vector<int> vbv_picture_limits(const VbvState& vbv, std::span<const PictureSize> gop, int header_bits,
                                    std::span<const int> refills);

}  // namespace movra
