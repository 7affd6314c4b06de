#include "encoder/rate/last_gop.h"

#include <algorithm>
#include <cmath>

#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

// Of the plan's picture bits: a miss this small is left to stand, where coding the GOP again would cost more time than
// its bits are worth.
constexpr double tolerated_share = 0.0025;

// Of its own share: answering more of the drift would code it far coarser than the GOPs before it.
constexpr double smallest_share_kept = 0.8;

}  // namespace

LastGopAim last_gop_aim(int64_t planned_total, int64_t planned_bits, int64_t spent_bits, float exponent) {
    const int64_t bits =
        std::max<int64_t>(planned_total - spent_bits, std::llround(smallest_share_kept * planned_bits));
    return {bits, static_cast<int64_t>(std::llround(tolerated_share * planned_total)), exponent};
}

std::optional<PictureQuants> code_last_gop_again(const LastGopAim& aim, const LastGopCoding& coding,
                                                 const std::optional<LastGopCoding>& before) {
    const int64_t miss = coding.bits - aim.bits;
    if (miss <= aim.tolerated_bits && (!before || miss >= -aim.tolerated_bits)) return std::nullopt;
    const double over = std::log(static_cast<double>(coding.bits) / aim.bits);
    const bool on_line = before && before->bits != coding.bits;
    PictureQuants quants = coding.quants;
    for (const PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
        const float octaves =
            on_line ? static_cast<float>(over / std::log(static_cast<double>(before->bits) / coding.bits)) *
                          std::log2(quantiser_scale(coding.quants[type]) / quantiser_scale(before->quants[type]))
                    : static_cast<float>(over / std::log(2.0) / aim.exponent);
        quants[type] = scaled_quantiser(coding.quants[type], std::exp2(octaves));
    }
    return quants;
}

}  // namespace movra
