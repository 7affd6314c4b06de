/*
 * Builds clips that fetch a picture from the clip they wrap and change its chroma.
 */
#include "standins/frameserver/colour.h"

#include "standins/video/scaler.h"

namespace frameserver {
namespace {

void interpolate_odd_columns(const Plane& plane) {
    for (int y = 0; y < plane.height; ++y) {
        uint8_t* row = plane.row(y);
        // Ends before the last column, which has no right neighbour and keeps its value. Even
        // columns are just read, so working in place is fine; 10 and 13 give 12.
        for (int x = 1, end = plane.width - 1; x < end; x += 2) row[x] = (row[x - 1] + row[x + 1] + 1) / 2;
    }
}

}  // namespace

ClipRef convert_chroma(const ClipRef& clip, Chroma chroma, bool interlaced) {
    if (clip->shape().chroma == chroma) return clip;
    Format format = clip->format();
    format.shape.chroma = chroma;
    // The scaler is built before the new clip can check the format itself.
    Clip::check(format);
    require(!interlaced || format.shape.height % 4 == 0, "the height of interlaced YV12 must be a multiple of 4");
    return make_clip(format, [clip, scaler = video::Scaler(clip->shape(), format.shape, interlaced)](int n) {
        return scaler.scale(clip->picture(n));
    });
}

ClipRef reinterpolate_411(const ClipRef& clip) {
    return make_clip(clip->format(), [clip, pool = PicturePool(clip->shape())](int n) {
        const Picture result = pool.take();
        // Copied because the source clip may still keep and hand out its own picture.
        video::copy_picture(result, clip->picture(n));
        for (int p : {1, 2}) interpolate_odd_columns(result.planes[p]);
        return result;
    });
}

}  // namespace frameserver
