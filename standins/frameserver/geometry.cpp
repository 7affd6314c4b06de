/*
 * Builds clips whose frames are resized, cut or framed versions of another clip's. Each filter
 * checks its sizes and works out the new format at once, then returns a clip whose function
 * fetches frame n from the source and changes it when that frame is asked for. Positions must fall
 * on whole chroma samples.
 */
#include "standins/frameserver/geometry.h"

#include "standins/video/scaler.h"

namespace frameserver {
namespace {

Format with_size(const Clip& clip, int width, int height) {
    Format format = clip.format();
    format.shape.width = width;
    format.shape.height = height;
    Clip::check(format);
    return format;
}

void require_whole_chroma(const Shape& shape, int left, int top) {
    require(left % shape.x_step(1) == 0, "left must be even");
    require(top % shape.y_step(1) == 0, "top must be even in YV12");
}

}  // namespace

ClipRef lanczos_resize(const ClipRef& clip, int width, int height) {
    const Format format = with_size(*clip, width, height);
    // With nothing to scale, the caller gets the same clip back and no filter is added.
    if (format.shape == clip->shape()) return clip;
    return make_clip(format, [clip, scaler = video::Scaler(clip->shape(), format.shape, false)](int n) {
        return scaler.scale(clip->picture(n));
    });
}

ClipRef crop(const ClipRef& clip, int left, int top, int width, int height) {
    const int room_right = clip->shape().width - left, room_below = clip->shape().height - top;
    require(width <= room_right && height <= room_below, "the window reaches beyond the picture");
    require_whole_chroma(clip->shape(), left, top);
    // A size of 0 or less is added to the room that is left: 720 wide with left 8 and width -8
    // gives 712 - 8 = 704.
    const Format format =
        with_size(*clip, width > 0 ? width : room_right + width, height > 0 ? height : room_below + height);
    return make_clip(format, [=](int n) { return clip->picture(n).window(left, top, format.shape); });
}

ClipRef add_borders(const ClipRef& clip, int left, int top, int right, int bottom) {
    const Shape inner = clip->shape();
    require_whole_chroma(inner, left, top);
    const Format format = with_size(*clip, left + inner.width + right, top + inner.height + bottom);
    return make_clip(format, [=, pool = PicturePool(format.shape)](int n) {
        const Picture result = pool.take();
        // The whole picture is blackened first and the source then copied over its middle, through
        // a window that shares the samples of `result`.
        for (int p = 0; p < video::plane_count; ++p) video::fill_plane(result.planes[p], video::black[p]);
        video::copy_picture(result.window(left, top, inner), clip->picture(n));
        return result;
    });
}

}  // namespace frameserver
