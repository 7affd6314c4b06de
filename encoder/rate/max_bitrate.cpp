/*
 * Both limiters compare the GOP's bitrate with the maximum and, when it is exceeded, multiply the
 * three quantisers by one factor. They share raise_quants and differ in the margin's precision and
 * in the cap on a single raise.
 */
#include "encoder/rate/max_bitrate.h"

namespace movra {
namespace {

struct ProfileSteps {
    double margin;  // on top of the GOP's excess
    double smallest_raise;
};

// By encoder_profile.
constexpr ProfileSteps profile_steps[] = {{1.05, 1.07}, {1.03, 1.05}, {1.03, 1.05}, {1.02, 1.03}};

// After this many requests every profile takes the wide margin.
constexpr int patient_requests = 3;
constexpr double wide_margin = 1.05;

constexpr double any_raise = max_quantiser / min_quantiser;

// The caps run from the coarsest mean down and the first match wins: quantisers of 9, 10 and 14
// have a mean of 11, which passes 10 but not 12, so the cap is 1.4.
double largest_single_pass_raise(const PictureQuants& quants) {
    constexpr struct {
        float above_mean;
        double raise;
    } caps[] = {{16, 1.25}, {12, 1.3}, {10, 1.4}, {8, 1.5}, {6, 1.6}};
    const float mean = (quants.q_i + quants.q_p + quants.q_b) / 3;
    for (const auto& cap : caps) {
        if (mean > cap.above_mean) return cap.raise;
    }
    return any_raise;
}

// The two limiters hold their margins in different precisions.
template <class Margin>
bool raise_quants(PictureQuants& quants, int64_t gop_bitrate, int reencode_count, const EncSettings& settings,
                  double largest_raise) {
    if (quants.exhausted() || gop_bitrate <= settings.max_bitrate) return false;

    const ProfileSteps& steps = profile_steps[static_cast<int>(settings.encoder_profile) - 1];
    const double margin = static_cast<Margin>(reencode_count < patient_requests ? steps.margin : wide_margin);
    // For the first profile, 9 Mbit/s against a maximum of 8 gives 1.05 * 1.125 = 1.18. An excess
    // of 1 % would give 1.06, and is lifted to 1.07 so that the next coding differs enough.
    const double raise = std::clamp(margin * gop_bitrate / settings.max_bitrate, steps.smallest_raise, largest_raise);
    // One factor for all three keeps their ratios, until one of them stops at max_quantiser.
    for (float* quantiser : {&quants.q_i, &quants.q_p, &quants.q_b}) {
        *quantiser = std::min(static_cast<float>(*quantiser * raise), max_quantiser);
    }
    return true;
}

}  // namespace

bool limit_max_bitrate(PictureQuants& quants, int64_t gop_bitrate, int reencode_count, const EncSettings& settings) {
    return raise_quants<float>(quants, gop_bitrate, reencode_count, settings, any_raise);
}

bool limit_max_bitrate_single_pass(PictureQuants& quants, int64_t gop_bitrate, int reencode_count,
                                   const EncSettings& settings) {
    return raise_quants<double>(quants, gop_bitrate, reencode_count, settings, largest_single_pass_raise(quants));
}

}  // namespace movra
