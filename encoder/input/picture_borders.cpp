/*
 * Moves, masks and pads picture rows in place, plane by plane. Line counts are given in luma
 * lines, and `samples_of` turns them into sample counts for each plane.
 */
#include "encoder/input/picture_borders.h"

#include <algorithm>
#include <span>

namespace movra {
namespace {

// The samples that `lines` luma lines take in a plane, at most those of the source's height.
int samples_of(int lines, const Geometry& geometry, int plane) {
    // Where chroma has half the rows, 5 lines make 5 / 2 = 2 rows. Negative counts become 0.
    const int lines_per_row = geometry.frame_height / geometry.plane_height(plane);
    return std::clamp(lines, 0, geometry.source_height) / lines_per_row * geometry.plane_width(plane);
}

}  // namespace

void extend_to_frame_height(Picture& picture, const Geometry& geometry) {
    for (int plane = 0; plane < plane_count; ++plane) {
        const int width = geometry.plane_width(plane);
        // Each copy reads the row just above, which may itself be a copy.
        for (int at = samples_of(geometry.source_height, geometry, plane); at < geometry.plane_size(plane); at += width)
            std::copy_n(picture[plane] + at - width, width, picture[plane] + at);
    }
}

void shift_and_mask_picture(Picture& picture, const Geometry& geometry, const ShiftAndMask& how) {
    const int shift = std::clamp(how.picture_shift_lines, -geometry.source_height, geometry.source_height);
    for (int plane = 0; plane < plane_count; ++plane) {
        const auto samples = [&](int lines) { return samples_of(lines, geometry, plane); };
        const std::span shown(picture[plane], samples(geometry.source_height));
        // A positive shift moves the picture up. The negative count of the other call becomes 0,
        // so at most one of the two moves anything.
        std::shift_left(shown.begin(), shown.end(), samples(shift));
        std::shift_right(shown.begin(), shown.end(), samples(-shift));
        // The mask also covers the rows that the shift vacated, which still hold old samples: a
        // shift of -6 with a top mask of 4 fills 6 lines.
        std::ranges::fill(shown.first(samples(std::max(how.mask_top_lines, -shift))), how.mask_fill[plane]);
        std::ranges::fill(shown.last(samples(std::max(how.mask_bottom_lines, shift))), how.mask_fill[plane]);
    }
    extend_to_frame_height(picture, geometry);
}

}  // namespace movra
