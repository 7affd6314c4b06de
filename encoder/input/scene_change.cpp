#include "encoder/input/scene_change.h"

#include <algorithm>
#include <numeric>

#include "encoder/base/numbers.h"
#include "encoder/input/analysis.h"

namespace movra {
namespace {

// Bounds on the ratio between a frame's value and the mean of the latest four.
constexpr float same_luma_ratio = 1.005f;
constexpr float drifting_luma_ratio = 1.1f;
constexpr float drifting_activity_ratio = 1.2f;
constexpr float steady_difference_ratio = 1.7f;

constexpr int warm_up_calls = 3;

// How far the middle one of the last three frames' measures stands out from the other two.
int base_score(SceneMetric& metric, const DifferenceMeasures& measures) {
    auto& [before, own, after] = metric.metric_history;
    const auto jump = [](int to, int from) {
        return static_cast<float>(std::abs(to - from)) / static_cast<float>(from);
    };
    float sum = 0;
    for (int plane = 0; plane < plane_count; ++plane) {
        before[plane] = std::max(own[plane], 1);
        own[plane] = std::max(after[plane], 1);
        after[plane] = std::max(measures[plane], 1);
        sum += jump(own[plane], before[plane]);
        sum += jump(own[plane], after[plane]);
    }
    return nint(sum);
}

// The mean change of the macroblocks' brightness, on a pedestal that keeps the ratios of still scenes near 1.
int64_t mb_difference(const PictureRecord& a, const PictureRecord& b) {
    constexpr int pedestal = 24;
    int sum = 0;
    for (size_t mb = 0; mb < a.macroblocks.size(); ++mb)
        sum += std::abs(a.macroblocks[mb].mb_pixel_sum - b.macroblocks[mb].mb_pixel_sum) >> 8;
    return nint(static_cast<float>(sum) / static_cast<float>(a.macroblocks.size())) + pedestal;
}

// Stores the value of call number `call`, counted from 0, and returns the mean of the ring.
int64_t mean_with(MetricRing& ring, int call, int64_t value) {
    ring[call % ring.size()] = value;
    return std::reduce(ring.begin(), ring.end()) / std::min<int64_t>(call + 1, std::ssize(ring));
}

}  // namespace

DifferenceMeasures difference_measures(const PictureRecord& record, const Geometry& geometry) {
    return {record.luma_sad / geometry.luma_size, 4 * record.cb_sad / geometry.chroma_size,
            4 * record.cr_sad / geometry.chroma_size};
}

int complexity_of(const DifferenceMeasures& measures) {
    constexpr int max_complexity = 640;
    return std::min(std::reduce(measures.begin(), measures.end()), max_complexity);
}

int scene_change_metric(SceneMetric& metric, const PictureRecord& frame, const PictureRecord& successor,
                        const DifferenceMeasures& measures) {
    const int call = metric.metric_calls++;
    const int base = base_score(metric, measures);
    const int64_t luma = frame.luma_sum, difference = mb_difference(frame, successor);
    const float luma_ratio = ratio_of(mean_with(metric.luma_sums, call, luma), luma);
    const int64_t mean_activity = mean_with(metric.activities, call, frame.frame_activity);
    const float activity_ratio = mean_activity == 0 ? 1 : ratio_of(mean_activity, frame.frame_activity);
    const float difference_ratio = ratio_of(mean_with(metric.mb_differences, call, difference), difference);

    const bool drift =
        luma_ratio < drifting_luma_ratio && activity_ratio < drifting_activity_ratio && metric.steady_flag;
    const bool suppressed = drift || luma_ratio < same_luma_ratio || call < warm_up_calls || metric.after_cut_flag;
    const int score = suppressed ? 0 : base;
    metric.steady_flag = difference_ratio < steady_difference_ratio;
    metric.after_cut_flag = score >= scene_cut_score;
    return score;
}

}  // namespace movra
