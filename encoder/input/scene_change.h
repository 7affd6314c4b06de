// Scene cuts: a frame that differs from its predecessor far more than its neighbours differ from theirs.
#pragma once

#include <array>
#include <cstdint>

#include "encoder/base/ring_slot.h"

namespace movra {

inline constexpr int scene_cut_score = 16;  // this or more starts a new scene
inline constexpr int chapter_score = 10000;

// How much a frame differs from the one before, per plane.
using DifferenceMeasures = std::array<int, plane_count>;
DifferenceMeasures difference_measures(const PictureRecord& record, const Geometry& geometry);

// Their sum, at most 640.
int complexity_of(const DifferenceMeasures& measures);

// The latest four values of one quantity.
using MetricRing = std::array<int64_t, 4>;

// What the metric remembers of the frames before.
struct SceneMetric {
    std::array<DifferenceMeasures, 3> metric_history = {};  // of the predecessor, the frame and its successor
    MetricRing luma_sums = {};
    MetricRing activities = {};
    MetricRing mb_differences = {};
    int metric_calls = 0;
    bool after_cut_flag = false;
    bool steady_flag = true;  // the frame before changed about as much as those before it
};

// The score of `frame`, given the measures of its successor. Every frame comes once, in order.
int scene_change_metric(SceneMetric& metric, const PictureRecord& frame, const PictureRecord& successor,
                        const DifferenceMeasures& measures);

}  // namespace movra
