/*
 * Steers the base quantiser by the gap between the bits spent and the bits planned. A call picks a
 * band by the frames left, then returns the base to the reference or moves it one step within the
 * band's bounds. A long run on one side of the plan rescales the reference itself, which counts
 * from the next call on.
 */
#include "encoder/rate/one_pass_steering.h"

#include <algorithm>
#include <cmath>

namespace movra {
namespace {

// The closer the end, the further the base quantiser may stray from the reference.
struct Band {
    int from_frames_left;
    bool counts_runs;
    int longest_run;  // beyond it the reference itself is rescaled
    float rescale_factor;
    float lowest_factor, highest_factor, slack;  // its bounds: factor x reference, less or plus the slack
};

// clang-format off
constexpr Band bands[] = {
    {25'000, true,  200, 0.95f, 0.96f, 1.04f, 0.3f},
    { 5'000, true,  200, 0.95f, 0.92f, 1.08f, 0.4f},
    { 4'000, false, 100, 0.95f, 0.85f, 1.15f, 0.5f},
    { 3'000, false,  60, 0.95f, 0.85f, 1.15f, 0.5f},
    { 2'000, false,  40, 0.92f, 0.80f, 1.20f, 0.5f},
    { 1'000, false,  20, 0.92f, 0.76f, 1.25f, 0.5f},
    {     0, false,  20, 0.92f, 0.72f, 1.30f, 0.5f},
};
// clang-format on

constexpr float step_factor = 0.96f;

// At a reference and base of 10 in the first band, GOPs under the plan take the base to 9.6, then
// to the floor of 0.96 x 10 - 0.3 = 9.3, as 9.216 would pass it.
float stepped_quant(const OnePassSteering& steering, const Band& band, bool under) {
    const long double base = steering.vbr1_base_quant, reference = steering.vbr1_reference_quant;
    return static_cast<float>(under ? std::max(band.lowest_factor * reference - band.slack, base * step_factor)
                                    : std::min(band.highest_factor * reference + band.slack, base / step_factor));
}

}  // namespace

void vbr1_adjust_quant(OnePassSteering& steering, int64_t stream_bits, int64_t planned_bytes, int frames_left,
                       int bitrate) {
    // The first match wins, so the bands have to stand in falling order, ending at 0.
    const Band& band = *std::ranges::find_if(bands, [&](const Band& it) { return frames_left >= it.from_frames_left; });
    const int64_t deviation = stream_bits - 8 * planned_bytes;
    const bool under = deviation < 0;
    // Later bands leave the runs as they stand: one of 150, within the 200 allowed before, exceeds
    // the 100 there and rescales the reference once.
    if (band.counts_runs) {
        steering.vbr1_under_run = under ? steering.vbr1_under_run + 1 : 0;
        steering.vbr1_over_run = under ? 0 : steering.vbr1_over_run + 1;
    }

    const bool within_a_second = std::abs(deviation) < bitrate;
    steering.vbr1_base_quant = within_a_second ? steering.vbr1_reference_quant : stepped_quant(steering, band, under);

    if (steering.vbr1_under_run > band.longest_run) {
        steering.vbr1_under_run = 0;
        steering.vbr1_reference_quant *= band.rescale_factor;
    }
    if (steering.vbr1_over_run > band.longest_run) {
        steering.vbr1_over_run = 0;
        steering.vbr1_reference_quant /= band.rescale_factor;
    }
}

}  // namespace movra
