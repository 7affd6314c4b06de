/*
 * Puts a small store of pictures in front of a renderer, and wraps pictures as frames for the
 * program. picture() brings the number into range, looks among the kept pictures and renders on a
 * miss; GetFrame goes through it and packs 4:2:2 on the way. Clips with a common budget count
 * themselves in it, so the share of each shrinks as others join.
 */
#include "standins/frameserver/clip.h"

#include <algorithm>
#include <climits>

namespace frameserver {
namespace {

// A filter over time works on a picture and its two neighbours; with fewer kept, each step would be a jump back.
constexpr size_t min_kept_pictures = 3;
// Nothing steps back further.
constexpr size_t max_kept_pictures = 8;

// Two pixels share one U and one V: luma 10 and 20 with U 1 and V 2 become the bytes 10, 1, 20, 2.
void pack_row(uint8_t* __restrict packed, const uint8_t* y, const uint8_t* u, const uint8_t* v, int pairs) {
    for (int x = 0; x < pairs; ++x) {
        packed[4 * x] = y[2 * x];
        packed[4 * x + 1] = u[x];
        packed[4 * x + 2] = y[2 * x + 1];
        packed[4 * x + 3] = v[x];
    }
}

platform::PVideoFrame frame_of(const Picture& picture) {
    struct Held {
        platform::VideoFrame frame;
        std::shared_ptr<const void> storage;
    };
    const auto& [y, u, v] = picture.planes;
    const auto held =
        std::make_shared<Held>(Held{{y.data, u.data, v.data, y.pitch, u.pitch, y.width, y.height}, picture.storage});
    // Points at the frame but owns all of `held`, so the pixels stay alive as long as the program
    // has the frame, even after the clip has dropped the picture.
    return {held, &held->frame};
}

}  // namespace

void Clip::check(const Format& format) {
    const Shape& shape = format.shape;
    require(shape.width > 0 && shape.height > 0 && shape.width <= max_side && shape.height <= max_side,
            "width and height must be within 1 to " + std::to_string(max_side));
    require(shape.width % shape.x_step(1) == 0, "the width must be even");
    require(shape.height % shape.y_step(1) == 0, "the height of YV12 must be even");
    require(format.rate.num > 0 && format.rate.den > 0, "the frame rate is out of range");
    require(format.frame_count > 0, "no frame is left");
    require(format.frame_count <= INT_MAX, "there are too many frames");
}

Clip::Clip(const Format& format, Renderer render) : format_(format), render_(std::move(render)) {
    check(format);
    info_ = video::video_info(format.shape, format.rate, format.frame_count);
}

Clip::~Clip() {
    if (budget_) --budget_->clips;
}

Picture Clip::picture(int64_t wanted) {
    const int n = clamped(wanted);
    if (const auto found = std::ranges::find(kept_, n, &Kept::n); found != kept_.end()) {
        // Moves the hit to the front and keeps the order of the rest: asking for 3 turns 5, 4, 3
        // into 3, 5, 4. The last is thus the one to drop.
        std::rotate(kept_.begin(), found, found + 1);
    } else {
        // Released first, so that the new picture takes memory that is still in the processor's cache.
        while (kept_.size() >= capacity()) kept_.pop_back();
        kept_.push_front({n, render_(n)});
    }
    return kept_.front().picture;
}

void Clip::keep_pictures(const std::shared_ptr<CacheBudget>& budget) {
    // Several filters may ask this of one clip, which must still be counted once, as the
    // destructor takes off one.
    if (budget_) return;
    budget_ = budget;
    ++budget_->clips;
}

platform::PVideoFrame Clip::GetFrame(int n, platform::IScriptEnvironment*) try {
    return frame_of(info_.is_yuy2() ? packed_picture(clamped(n)) : picture(n));
} catch (const std::exception& error) {
    throw platform::AvisynthError{error.what()};
}

Picture Clip::packed_picture(int n) {
    // YUY2 has two bytes per pixel, so a width of 720 needs rows of 1440 bytes. The pool is made
    // on first use, as clips between filters don't need it.
    if (!packed_pool_) packed_pool_.emplace(Shape{2 * shape().width, shape().height});
    const Picture planar = picture(n), result = packed_pool_->take();
    const auto& [y, u, v] = planar.planes;
    const Plane& packed = result.planes[0];
    for (int row = 0; row < y.height; ++row) pack_row(packed.row(row), y.row(row), u.row(row), v.row(row), u.width);
    return {{packed}, result.storage};
}

// check() keeps the frame count within 1 to INT_MAX, so the range is not empty and the result fits
// an int.
int Clip::clamped(int64_t n) const { return std::clamp<int64_t>(n, 0, format_.frame_count - 1); }

size_t Clip::capacity() const {
    if (!budget_) return 1;
    // This clip is counted already, so the divisor is at least 1. Two clips share 16 megabytes as
    // 8 each, room for 13 pictures of 622080 bytes, of which 8 are kept. Large pictures can exceed
    // the share, since 3 are kept in any case.
    const size_t share = (size_t(budget_->megabytes) << 20) / budget_->clips;
    return std::clamp(share / shape().bytes(), min_kept_pictures, max_kept_pictures);
}

}  // namespace frameserver
