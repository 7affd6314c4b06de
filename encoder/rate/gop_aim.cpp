#include "encoder/rate/gop_aim.h"

#include <algorithm>
#include <cmath>

#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

// Of the plan's picture bits: a miss this small is left to stand, where coding the GOP again would cost more time than
// its bits are worth.
constexpr double tolerated_share = 0.0025;

// Of the maximum: the rate guard eases a GOP that the maximum bitrate codes again back to this (overshoot.h).
constexpr double eased_share_of_maximum = 0.95;

// Of its own share: answering more of the drift would code it far coarser than the GOPs before it.
constexpr double smallest_share_kept = 0.8;

// Of the first GOP's plan: short of this share of it, it codes far coarser than the GOPs after it will.
constexpr double first_gop_smallest_share = 0.5;

}  // namespace

GopAim last_gop_aim(int64_t planned_total, int64_t planned_bits, int64_t spent_bits, float exponent) {
    const int64_t bits =
        std::max<int64_t>(planned_total - spent_bits, std::llround(smallest_share_kept * planned_bits));
    const int64_t tolerated_bits = std::llround(tolerated_share * planned_total);
    return {bits, tolerated_bits, exponent, tolerated_bits};
}

GopAim aim_before_last(std::span<const int64_t> planned_cum, std::span<const int64_t> most_bits, int gop,
                       int64_t spent_bits, float exponent) {
    int64_t room = 0, given_up = 0;  // that the GOPs after it can spend beyond their plans, and short of them
    for (size_t after = gop + 1; after < planned_cum.size(); ++after) {
        const int64_t planned = planned_cum[after] - planned_cum[after - 1];
        room += std::max<int64_t>(std::llround(eased_share_of_maximum * most_bits[after]) - planned, 0);
        given_up += std::llround((1 - smallest_share_kept) * planned);
    }
    const int64_t on_plan = planned_cum[gop] - spent_bits;
    const int64_t bits = std::min(on_plan - room, most_bits[gop]);
    const int64_t planned = planned_cum[gop] - (gop > 0 ? planned_cum[gop - 1] : 0);
    // Coded again over, it gives up no more of its own share than they do.
    const int64_t when_over =
        std::min(std::max<int64_t>(on_plan, std::llround(smallest_share_kept * planned)), most_bits[gop]);
    // The GOPs miss together: each may miss only its own share of what the stream tolerates.
    return {bits, std::llround(tolerated_share * planned), exponent, when_over + given_up - bits, when_over};
}

GopAim first_gop_aim(const GopAim& aim, int64_t planned_bits) {
    if (aim.bits >= planned_bits) return aim;
    return {planned_bits, std::llround((1 - first_gop_smallest_share) * planned_bits), aim.exponent,
            std::llround((1 / first_gop_smallest_share - 1) * planned_bits)};
}

std::optional<PictureQuants> code_gop_again(const GopAim& aim, const AimedCoding& coding,
                                            const std::optional<AimedCoding>& before) {
    const int64_t miss = coding.bits - aim.bits;
    if (miss >= -aim.tolerated_bits && miss <= aim.tolerated_over_bits) return std::nullopt;
    // Where a coding again came out at the same bits, its step told nothing of the slope, and one taken from the power
    // alone may come out far over, with no coding after it to check it: a 60-frame clip ended 2.6 % over its size.
    if (before && before->bits == coding.bits) return std::nullopt;
    const int64_t aimed = miss > 0 ? aim.bits_when_over.value_or(aim.bits) : aim.bits;
    const double over = std::log(static_cast<double>(coding.bits) / aimed);
    const bool on_line = before.has_value();
    // Of the way from this coding to the one before, where the aim lies between them.
    const double share = on_line ? static_cast<double>(aimed - coding.bits) / (before->bits - coding.bits) : -1;
    const bool between = share >= 0 && share <= 1;
    PictureQuants quants = coding.quants;
    for (const PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
        if (between) {
            const int sixteenths = coding.matrix_sixteenths[type];
            const float coded = coded_quantiser(coding.quants[type], sixteenths);
            const float coded_before = coded_quantiser(before->quants[type], before->matrix_sixteenths[type]);
            if (sixteenths == before->matrix_sixteenths[type] && std::max(coded, coded_before) <= 2) {
                quants[type] = step_of_coded(std::lerp(coded, coded_before, static_cast<float>(share)), sixteenths);
                continue;
            }
        }
        const float octaves =
            on_line ? static_cast<float>(over / std::log(static_cast<double>(before->bits) / coding.bits)) *
                          std::log2(quantiser_scale(coding.quants[type]) / quantiser_scale(before->quants[type]))
                    : static_cast<float>(over / std::log(2.0) / aim.exponent);
        quants[type] = scaled_quantiser(coding.quants[type], std::exp2(octaves));
    }
    return quants;
}

}  // namespace movra
