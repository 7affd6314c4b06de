#include "encoder/rate/average_bitrate.h"

#include <cmath>
#include <numeric>

namespace movra {
namespace {

struct LadderStep {
    std::array<int, 3> thresholds;  // in bits per macroblock: from 3,000 frames left, from 1,500, and below
    float overspent_factor;
    float underspent_factor;
};

// clang-format off
constexpr LadderStep ladder[] = {
    {{1024, 896, 768}, 1.20f, 0.80f},
    {{ 896, 768, 640}, 1.15f, 0.85f},
    {{ 768, 640, 512}, 1.14f, 0.88f},
    {{ 640, 512, 384}, 1.12f, 0.90f},
    {{ 512, 384, 256}, 1.10f, 0.92f},
    {{ 384, 256, 192}, 1.08f, 0.93f},
    {{ 256, 192, 128}, 1.06f, 0.94f},
    {{ 192, 128,  96}, 1.05f, 0.95f},
    {{ 128,  96,  48}, 1.04f, 0.96f},
    {{  64,  48,  32}, 1.03f, 0.97f},
    {{  32,  24,  20}, 1.02f, 0.98f},
    {{  16,  16,  12}, 1.01f, 0.99f},
};
// clang-format on

// At one base quantiser the drift is answered over the GOPs to come, this many, or half of those left towards the end,
// rather than by the next one alone. Noise that falls into the dead zone makes a GOP's bits fall faster with the step
// than its steepness tells: film grain's fell by a third from one codable step to the next, 6 % wider, some two and a
// half times as fast as its curve has them, and the next GOP's full answer came back from it the other way. Its
// neighbouring GOPs swung from 1.38 to 0.64 of their plans and back, their steps 7 % apart.
constexpr int64_t gops_answering_drift = 6;

// Below both of these means the source has had no use for its bits for a long time, and still has none.
constexpr float replan_mean_200 = 0.88001f;
constexpr float replan_mean_short = 0.8001f;

float correction_factor(int64_t overspent_per_macroblock, int frames_left) {
    const int column = frames_left >= 3000 ? 0 : frames_left >= 1500 ? 1 : 2;
    for (const LadderStep& step : ladder) {
        if (overspent_per_macroblock > step.thresholds[column]) return step.overspent_factor;
        if (overspent_per_macroblock < -step.thresholds[column]) return step.underspent_factor;
    }
    return 1;
}

int short_window(int frames_left) {
    return frames_left >= 1000 ? 10 : frames_left >= 800 ? 8 : frames_left >= 500 ? 6 : 5;
}

// Returns the new mean of the ring's first `window` entries.
template <int size>
float record(CorrectionRing<size>& ring, float factor, int window = size) {
    ring.factors[ring.position] = factor;
    if (++ring.position >= window) ring.position = 0;
    return std::accumulate(ring.factors.begin(), ring.factors.begin() + window, 0.f) / window;
}

// Returns the change in percent of the new total.
float give_up_unspent_bits(BitPlan& plan, int gop, int64_t spent_bits) {
    std::vector<int64_t>& planned = plan.planned_bits_cum;
    const int64_t unspent_bits = planned[gop] - spent_bits;
    for (size_t later = gop + 1; later < planned.size(); ++later) planned[later] -= unspent_bits;
    return static_cast<float>(planned.back() - plan.planned_bits_total) * 100 / planned.back();
}

}  // namespace

AverageAdjustment adjust_average_bitrate(AverageBitrateControl& control, BitPlan& plan, int gop, int64_t spent_bits,
                                         int frames_left, int mb_count) {
    if (gop == 0) return {plan.gop_planned_quant[0], std::nullopt};

    const int64_t gops_left = std::ssize(plan.planned_bits_cum) - gop;
    const int64_t answering = plan.one_base_quantiser ? std::clamp<int64_t>(gops_left / 2, 1, gops_answering_drift) : 1;
    const float factor =
        correction_factor((spent_bits - plan.planned_bits_cum[gop - 1]) / answering / mb_count, frames_left);
    const float correction =
        plan.one_base_quantiser ? control.correction_mean_40 * factor * control.correction_mean_short : factor;
    // A steep GOP needs a smaller change of its step for the same change of its bits.
    const float steepness = gop < std::ssize(plan.gop_steepness) ? plan.gop_steepness[gop] : 1;
    const float base =
        plan.gop_planned_quant[gop] * (steepness == 1 ? correction : std::pow(correction, 1 / steepness));

    control.correction_mean_short = record(control.correction_ring_short, factor, short_window(frames_left));
    control.correction_mean_40 = std::clamp(record(control.correction_ring_40, factor), 0.88f, 1.12f);
    const float correction_mean_200 = record(control.correction_ring_200, factor);
    if (correction_mean_200 >= replan_mean_200 || control.correction_mean_short >= replan_mean_short) {
        return {base, std::nullopt};
    }

    control.correction_ring_40 = {};
    control.correction_ring_200 = {};
    return {base, give_up_unspent_bits(plan, gop, spent_bits)};
}

}  // namespace movra
