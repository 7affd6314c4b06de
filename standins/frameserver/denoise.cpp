/*
 * Averages a pixel with its 26 neighbours in space and time, the 3 by 3 blocks of the frames
 * before, at and after it. Neighbours that differ too much are replaced by the pixel itself, which
 * preserves edges. denoise() copies the three pictures into padded planes, and RowFilter goes
 * through them by rows: first the limits for the other two frames, then the weighted sums, then
 * the division. Its buffers are reused, so one filter can't work on two rows at once.
 */
#include "standins/frameserver/denoise.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "standins/frameserver/padded_plane.h"
#include "standins/frameserver/script.h"

namespace frameserver {
namespace {

constexpr std::pair<std::string_view, Denoising> presets[] = {
    {"movieHQ", {false, 3, 4, 3, 4, 3}},     //
    {"movieLQ", {false, 7, 9, 6, 8, 3}},     //
    {"animeHQ", {false, 5, 8, 5, 8, 3}},     //
    {"animeLQ", {true, 9, 14, 8, 12, 3}},    //
    {"animeBQ", {true, 14, 20, 10, 16, 3}},  //
    {"vhsBQ", {false, 20, 40, 12, 28, 4}},   //
    {"GoodDV", {false, 4, 6, 4, 6, 3}},      //
    {"NoisyDV", {false, 10, 16, 8, 12, 3}},
};

constexpr int max_distance = 255;

// The frames before, at and after one time.
using Planes = std::array<PaddedPlane, 3>;

// The rows of a plane, one by one. Its loops are plain and short so that the compiler vectorises them.
template <int centre_weight>
class RowFilter {
public:
    // The motion bound is the influence times the temporal threshold, so 3 and 4 give 12. A
    // negative influence sets it to 510, the greatest motion two differences can add up to, so
    // that motion never shuts out the other frames. The cap at the same value keeps the result
    // within 16 bits.
    RowFilter(const Planes& planes, int width, int threshold, int temporal_threshold, double influence)
        : planes_(planes),
          width_(width),
          temporal_threshold_(temporal_threshold),
          motion_bound_(influence < 0 ? 2 * max_distance
                                      : std::min(influence * temporal_threshold, 2.0 * max_distance)),
          spatial_limits_(width, threshold),
          temporal_limits_(width),
          sums_(width) {}

    void filter(uint8_t* __restrict out, int y) {
        const uint8_t* centre = planes_[1].row(y);
        find_temporal_limits(temporal_limits_.data(), centre, planes_[0].row(y), planes_[2].row(y));
        // Starting at half the divisor makes the division below round to the nearest value instead
        // of down.
        std::ranges::fill(sums_, total_weight / 2);
        add_rows<1>(sums_.data(), centre, planes_[0], y, temporal_limits_.data());
        add_rows<centre_weight>(sums_.data(), centre, planes_[1], y, spatial_limits_.data());
        add_rows<1>(sums_.data(), centre, planes_[2], y, temporal_limits_.data());
        for (int x = 0; x < width_; ++x) out[x] = sums_[x] / total_weight;
    }

private:
    // Weights along each of the three axes are 1, centre_weight, 1, so the total is 27 for a
    // centre weight of 1 and 64 for 2. The largest sum, 64 * 255 + 32 = 16352, fits 16 bits.
    static constexpr uint16_t total_weight = (centre_weight + 2) * (centre_weight + 2) * (centre_weight + 2);

    void find_temporal_limits(uint8_t* __restrict limits, const uint8_t* centre, const uint8_t* before,
                              const uint8_t* after) const {
        for (int x = 0; x < width_; ++x) {
            const int16_t motion = distance(before[x], centre[x]) + distance(after[x], centre[x]);
            // A limit of 0 lets through only values equal to the pixel, so the other frames have
            // no effect where there is motion. With a bound of 12, differences of 8 and 5 do this.
            limits[x] = motion > motion_bound_ ? 0 : temporal_threshold_;
        }
    }

    template <int weight>
    void add_rows(uint16_t* __restrict sums, const uint8_t* centre, const PaddedPlane& plane, int y,
                  const uint8_t* limits) const {
        // Reads one row above and below and one column to each side, so the planes need a padding
        // of at least one pixel.
        const uint8_t *above = plane.row(y - 1), *level = plane.row(y), *below = plane.row(y + 1);
        for (int x = 0; x < width_; ++x) {
            const auto tap = [own = centre[x], limit = limits[x]](uint8_t other) -> uint8_t {
                // Putting the pixel in the neighbour's place, rather than leaving it out, keeps
                // the total weight the same everywhere, and one constant divisor will do.
                return distance(other, own) <= limit ? other : own;
            };
            const auto taps = [&](const uint8_t* row) {
                return tap(row[x - 1]) + centre_weight * tap(row[x]) + tap(row[x + 1]);
            };
            // The weights multiply: with a centre weight of 2 the pixel itself counts 2 * 2 * 2 =
            // 8 times out of 64, and a far corner once.
            sums[x] += weight * (taps(above) + centre_weight * taps(level) + taps(below));
        }
    }

    // Held by reference, so the planes must outlive the filter and keep their content while its
    // rows are made.
    const Planes& planes_;
    const int width_;
    const uint8_t temporal_threshold_;
    const int16_t motion_bound_;
    const std::vector<uint8_t> spatial_limits_;
    std::vector<uint8_t> temporal_limits_;
    std::vector<uint16_t> sums_;
};

template <int centre_weight>
void filter_plane(const Plane& out, const Planes& planes, const Denoising& settings, bool is_luma) {
    RowFilter<centre_weight> rows(planes, out.width, is_luma ? settings.luma_threshold : settings.chroma_threshold,
                                  is_luma ? settings.temporal_luma_threshold : settings.temporal_chroma_threshold,
                                  settings.influence);
    for (int y = 0; y < out.height; ++y) rows.filter(out.row(y), y);
}

}  // namespace

Denoising denoising_preset(std::string_view name) {
    for (const auto& [preset, settings] : presets) {
        if (platform::equal_in_any_case(name, preset)) return settings;
    }
    throw std::runtime_error("there is no preset " + in_quotes(name));
}

ClipRef denoise(const ClipRef& clip, const Denoising& settings, const std::shared_ptr<CacheBudget>& budget) {
    // Going forward, two of the three pictures were already used for the frame before. Kept by the
    // source clip, they needn't be rendered again.
    clip->keep_pictures(budget);
    // `planes` is working memory that lives on between calls to spare new allocations, hence the
    // mutable lambda. Two calls must not run at the same time.
    return make_clip(clip->format(), [=, pool = PicturePool(clip->shape()), planes = Planes()](int n) mutable {
        // picture() clamps the number, so at either end of the clip the missing neighbour is the
        // frame itself.
        const Picture pictures[] = {clip->picture(n - 1), clip->picture(n), clip->picture(n + 1)};
        const Picture result = pool.take();
        // `planes` holds one kind of plane at three times, and is filled anew for Y, U and V.
        for (int p = 0; p < video::plane_count; ++p) {
            for (size_t time = 0; time < planes.size(); ++time) planes[time].assign(pictures[time].planes[p]);
            (settings.flat ? filter_plane<1> : filter_plane<2>)(result.planes[p], planes, settings, p == 0);
        }
        return result;
    });
}

}  // namespace frameserver
