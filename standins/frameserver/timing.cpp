/*
 * Derives clips from other clips, mostly by renumbering frames. The functions work out the new
 * format from the old one and give make_clip a function that turns a frame number into a picture
 * of the source. That function holds the source's ClipRef, so the source lives as long as it does.
 * Only weave fills pictures of its own, taken from a pool.
 */
#include "standins/frameserver/timing.h"

#include <algorithm>

namespace frameserver {
namespace {

AVRational times(AVRational rate, int numerator, int denominator) { return av_mul_q(rate, {numerator, denominator}); }

}  // namespace

ClipRef separate_fields(const ClipRef& clip) {
    const auto& [shape, rate, count] = clip->format();
    require(shape.has_whole_fields(), "the height must be even, and in YV12 a multiple of 4");
    return make_clip({{shape.width, shape.height / 2, shape.chroma}, times(rate, 2, 1), 2 * count},
                     [clip](int n) { return clip->picture(n / 2).field(n % 2); });
}

ClipRef weave(const ClipRef& clip) {
    const auto& [shape, rate, count] = clip->format();
    // An odd count rounds up: 5 fields make 3 frames, and the last of them asks for picture 5, one
    // past the end.
    const Format format{{shape.width, 2 * shape.height, shape.chroma}, times(rate, 1, 2), (count + 1) / 2};
    return make_clip(format, [clip, pool = PicturePool(format.shape)](int64_t n) {
        const Picture result = pool.take();
        for (int parity : {0, 1}) video::copy_picture(result.field(parity), clip->picture(2 * n + parity));
        return result;
    });
}

ClipRef select_alternate(const ClipRef& clip, int first) {
    const auto& [shape, rate, count] = clip->format();
    // Of 5 frames, first = 0 leaves 3 (0, 2 and 4) and first = 1 leaves 2 (1 and 3).
    return make_clip({shape, times(rate, 1, 2), (count - first + 1) / 2},
                     [clip, first](int64_t n) { return clip->picture(2 * n + first); });
}

ClipRef interleave(const std::vector<ClipRef>& clips) {
    const int ways = clips.size();
    Format format{clips[0]->shape(), times(clips[0]->format().rate, ways, 1), 0};
    for (int i = 0; i < ways; ++i) {
        require(clips[i]->shape() == format.shape, "the clips must have the same size and colour format");
        // The last frame of clip i lands at (count - 1) * ways + i, and the clip that reaches
        // furthest sets the length: clips of 3 and 2 frames give max(5, 4) = 5.
        format.frame_count = std::max(format.frame_count, (clips[i]->format().frame_count - 1) * ways + i + 1);
    }
    return make_clip(format, [clips, ways](int n) { return clips[n % ways]->picture(n / ways); });
}

ClipRef assume_rate(const ClipRef& clip, AVRational rate) {
    return make_clip({clip->shape(), rate, clip->format().frame_count}, [clip](int n) { return clip->picture(n); });
}

ClipRef change_rate(const ClipRef& clip, AVRational rate) {
    const AVRational old_period = av_inv_q(clip->format().rate), period = av_inv_q(rate);
    // Rounding up here and down below keeps the source number inside the clip: 10 frames at 25
    // become 12 at 30, and frame 11 shows picture 9.
    const int64_t count = av_rescale_q_rnd(clip->format().frame_count, old_period, period, AV_ROUND_UP);
    return make_clip({clip->shape(), rate, count},
                     [=](int n) { return clip->picture(av_rescale_q_rnd(n, period, old_period, AV_ROUND_DOWN)); });
}

}  // namespace frameserver
