/*
 * Sharpens luma where the picture has edges, or shows those edges as a mask. Each frame is
 * blurred, the differences across each sample of the blurred picture are measured, and where they
 * exceed the threshold the detail lost in the blur is added to the source again. Chroma is copied,
 * or made neutral for the mask. The rows read their neighbours through a `PaddedPlane`, so the
 * picture's border needs no special case.
 */
#include "standins/frameserver/sharpen.h"

#include <algorithm>
#include <vector>

#include "standins/frameserver/padded_plane.h"

namespace frameserver {
namespace {

constexpr uint8_t white = 235;
constexpr int strength_shift = 7;  // a strength of 128 adds the detail once more

void blur_row(uint8_t* __restrict out, const PaddedPlane& plane, int y, int width) {
    const uint8_t *above = plane.row(y - 1), *level = plane.row(y), *below = plane.row(y + 1);
    for (int x = 0; x < width; ++x) {
        const auto taps = [x](const uint8_t* row) { return row[x - 1] + 2 * row[x] + row[x + 1]; };
        // The weights add up to 4 + 8 + 4 = 16, and the 8 rounds to nearest. A lone sample 16
        // above its surroundings keeps 4 of that.
        out[x] = (taps(above) + 2 * taps(level) + taps(below) + 8) / 16;
    }
}

// Raises each step to the difference between two opposite neighbours.
void note_steps(uint8_t* __restrict steps, const uint8_t* one, const uint8_t* opposite, int width) {
    for (int x = 0; x < width; ++x) steps[x] = std::max(steps[x], distance(one[x], opposite[x]));
}

void find_steps(std::vector<uint8_t>& steps, const PaddedPlane& blurred, int y, bool highq) {
    const uint8_t *above = blurred.row(y - 1), *level = blurred.row(y), *below = blurred.row(y + 1);
    const int width = steps.size();
    // The buffer is reused from row to row and `note_steps` only raises values, so old ones have
    // to go first.
    std::ranges::fill(steps, 0);
    // The shifted pointers pair opposite corners: index x compares x - 1 above with x + 1 below.
    // Index -1 and the one past the width fall on the padding.
    note_steps(steps.data(), above - 1, below + 1, width);
    note_steps(steps.data(), above + 1, below - 1, width);
    if (!highq) return;
    note_steps(steps.data(), above, below, width);
    note_steps(steps.data(), level - 1, level + 1, width);
}

void show_edges(uint8_t* __restrict out, const std::vector<uint8_t>& steps, uint8_t threshold) {
    std::ranges::transform(steps, out, [=](uint8_t step) { return step > threshold ? white : video::black[0]; });
}

void sharpen_row(uint8_t* __restrict out, const uint8_t* in, const uint8_t* blurred, const std::vector<uint8_t>& steps,
                 uint8_t threshold, int16_t strength) {
    for (size_t x = 0; x < steps.size(); ++x) {
        // The negated comparison is all ones or zero, so it keeps the detail or clears it without
        // a branch. A step equal to the threshold is no edge.
        const int16_t detail = (in[x] - blurred[x]) & -(steps[x] > threshold);
        // With 110 in the source, 100 in the blur and a strength of 128, (10 * 128 + 64) >> 7 =
        // 10, which gives 120. Strengths up to 255 keep the sum between -508 and 763, within 16
        // bits.
        const int16_t sample = in[x] + ((detail * strength + (1 << (strength_shift - 1))) >> strength_shift);
        out[x] = std::min<int16_t>(std::max<int16_t>(sample, 0), UINT8_MAX);
    }
}

void sharpen_luma(const Plane& out, const Plane& in, PaddedPlane& padded, const Sharpening& settings) {
    padded.assign(in);
    // `out` first serves as scratch space for the blur. All its rows must be done and copied into
    // `padded` before the second loop overwrites them, and `in` must be separate memory because it
    // is read again there.
    for (int y = 0; y < in.height; ++y) blur_row(out.row(y), padded, y, in.width);
    padded.assign(out);
    std::vector<uint8_t> steps(in.width);
    for (int y = 0; y < in.height; ++y) {
        find_steps(steps, padded, y, settings.highq);
        if (settings.mask) {
            show_edges(out.row(y), steps, settings.threshold);
        } else {
            sharpen_row(out.row(y), in.row(y), padded.row(y), steps, settings.threshold, settings.strength);
        }
    }
}

}  // namespace

ClipRef sharpen(const ClipRef& clip, const Sharpening& settings) {
    // `padded` is kept between frames to reuse its memory. As the function changes it, only one
    // frame may be made at a time.
    return make_clip(clip->format(), [=, pool = PicturePool(clip->shape()), padded = PaddedPlane()](int n) mutable {
        const Picture picture = clip->picture(n), result = pool.take();
        sharpen_luma(result.planes[0], picture.planes[0], padded, settings);
        for (int p : {1, 2}) {
            if (settings.mask) {
                video::fill_plane(result.planes[p], video::black[p]);
            } else {
                video::copy_plane(result.planes[p], picture.planes[p]);
            }
        }
        return result;
    });
}

}  // namespace frameserver
