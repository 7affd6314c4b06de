#include "encoder/rate/overshoot.h"

#include <cmath>

#include "encoder/base/quantiser_scale.h"

namespace movra {

RateAim aim_at_maximum(const GopCoding& too_large, int max_bitrate, bool planned) {
    return {too_large, 0.95f * max_bitrate, (planned ? 0.9f : 0.8f) * max_bitrate};
}

std::optional<PictureQuants> ease_overshoot(const RateAim& aim, const GopCoding& coding) {
    if (coding.gop_bitrate >= aim.lowest_bitrate) return std::nullopt;
    // Between the two, the logarithm of the size is taken to be a straight line over that of the step.
    const float large = aim.too_large.gop_bitrate;
    const float way = std::log(large / aim.bitrate) / std::log(large / coding.gop_bitrate);
    PictureQuants quants = aim.too_large.quants;
    for (PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
        const float raise = quantiser_scale(coding.quants[type]) / quantiser_scale(quants[type]);
        quants[type] = scaled_quantiser(quants[type], std::pow(raise, way));
    }
    return quants;
}

}  // namespace movra
