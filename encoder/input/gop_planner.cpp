#include "encoder/input/gop_planner.h"

#include "encoder/input/gop_lengths.h"
#include "encoder/input/scene_change.h"

namespace movra {
namespace {

constexpr int longest_limited_gop = 18;  // a longer fixed GOP is not shortened after a short one

// What lies between a GOP's first frame and the next cut, or the end of the look-ahead.
struct Scene {
    int distance = 1;
    int complexity_sum = 0;  // of the frames behind the first, as far as a GOP can reach
};

// A GOP is decided from what the single-threaded intake, with its ring of two GOPs, has analysed by then, so that the
// threaded intake, which reads further ahead, decides the same. Of that ring, the frame read last still waits for its
// successor, and the one after it is not read yet: neither counts as a cut or adds to the complexity. The pass's last
// frame has its score at once, but no successor to differ from.
FrameScore analysed_score(const GopPlanner& planner, int distance, int limit, int frames_left) {
    const int last_read = 2 * limit - 2;
    const bool is_last_frame = distance == frames_left - 1;
    if (distance > last_read || (distance == last_read && !is_last_frame)) return {};
    const FrameScore& score = planner.score_of(planner.gop_start + distance);
    return {score.scene_score, is_last_frame ? 0 : score.frame_complexity};
}

Scene scan_scene(const GopPlanner& planner, int limit, int frames_left) {
    const int look_ahead_length = std::min(frames_left, 2 * limit);
    Scene scene;
    for (; scene.distance < look_ahead_length; ++scene.distance) {
        const FrameScore score = analysed_score(planner, scene.distance, limit, frames_left);
        if (score.scene_score >= scene_cut_score) break;
        if (scene.distance <= limit) scene.complexity_sum += score.frame_complexity;
    }
    return scene;
}

// The more the pictures change, the less B pictures gain.
int b_pictures_for(int mean_complexity, const EncSettings& settings) {
    constexpr int still = 3, busy_frames = 16, busy_fields = 28;
    if (mean_complexity <= still) return settings.max_b_frames;
    const bool interlaced = settings.dv_source_flag || settings.interlaced_flag;
    return mean_complexity < (interlaced ? busy_fields : busy_frames) ? 2 : 1;
}

int ratio_index_of(int mean_complexity) { return std::clamp(mean_complexity, 1, max_gop_ratio_index); }

GopDecision automatic_gop(const Scene& scene, bool closed, const EncSettings& settings) {
    const int limit = settings.autogop_max;
    const int mean = scene.complexity_sum / std::min(scene.distance, limit);
    const int b_pictures = b_pictures_for(mean, settings);
    const int length =
        scene.distance <= limit ? scene.distance : auto_gop_lengths(scene.distance, b_pictures, closed, limit);
    return {length, b_pictures, closed, ratio_index_of(mean)};
}

GopDecision fixed_gop(const Scene& scene, bool closed, const EncSettings& settings) {
    const int limit = settings.gop_length;
    const int length = scene.distance <= limit
                           ? scene.distance
                           : limit_by_table(scene.distance, settings.b_frames, limit, settings.closed_gops_flag);
    return {length, settings.b_frames, closed, ratio_index_of(scene.complexity_sum / length)};
}

}  // namespace

GopDecision decide_gop(GopPlanner& planner, const EncSettings& settings, int frames_left) {
    const int limit = settings.max_gop_length();
    const Scene scene = scan_scene(planner, limit, frames_left);
    const bool closed = planner.gop_start == 0 || settings.closed_gops_flag ||
                        analysed_score(planner, 0, limit, frames_left).scene_score >= scene_cut_score;
    GopDecision gop = (settings.autogop_flag ? automatic_gop : fixed_gop)(scene, closed, settings);
    if (limit <= longest_limited_gop)
        gop.length = limit_by_mode(gop.length, gop.b_pictures, closed, planner.gop_length_history);
    planner.gop_length_history = gop.length;
    planner.gop_start += gop.length;
    return gop;
}

}  // namespace movra
