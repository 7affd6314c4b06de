/*
 * Cuts, copies and allocates pictures made of planes. A window or a field is only a new set of
 * pointers, pitches and sizes that shares the storage of its picture, so writing to it changes
 * that picture too. PicturePool puts all planes of a picture into one recycled buffer.
 */
#include "standins/video/picture.h"

#include <cstring>

namespace video {
namespace {

// The scaler's vector code runs past the end of a row, and likes the rows of all planes aligned.
constexpr int row_alignment = 128;
constexpr int end_padding = 128;

}  // namespace

platform::VideoInfo video_info(const Shape& shape, AVRational rate, int frame_count) {
    const uint32_t pixel_type = shape.chroma == Chroma::yuv420 ? platform::pixel_type_yv12 : platform::pixel_type_yuy2;
    return {shape.width, shape.height, uint32_t(rate.num), uint32_t(rate.den), frame_count, pixel_type};
}

// The size is taken from the source, so the target must have room for at least that many rows and
// columns.
void copy_plane(const Plane& to, const Plane& from) {
    if (to.pitch == from.width && from.pitch == from.width) {
        std::memcpy(to.data, from.data, size_t(from.width) * from.height);
        return;
    }
    for (int y = 0; y < from.height; ++y) std::memcpy(to.row(y), from.row(y), from.width);
}

void fill_plane(const Plane& plane, uint8_t value) {
    for (int y = 0; y < plane.height; ++y) std::memset(plane.row(y), value, plane.width);
}

// The offsets count luma samples and are divided by each plane's steps: with a step of 2, left 16
// starts the chroma at 8.
Picture Picture::window(int left, int top, const Shape& shape) const {
    Picture part = *this;
    for (int p = 0; p < plane_count; ++p) {
        const int x_step = shape.x_step(p), y_step = shape.y_step(p);
        part.planes[p] = {planes[p].row(top / y_step) + left / x_step, planes[p].pitch, shape.width / x_step,
                          shape.height / y_step};
    }
    return part;
}

// Parity 0 gives rows 0, 2, 4 and parity 1 gives rows 1, 3, 5, as the doubled pitch steps over the
// other field.
Picture Picture::field(int parity) const {
    Picture part = *this;
    for (Plane& plane : part.planes) plane = {plane.row(parity), 2 * plane.pitch, plane.width, plane.height / 2};
    return part;
}

void copy_picture(const Picture& to, const Picture& from) {
    for (int p = 0; p < plane_count; ++p) copy_plane(to.planes[p], from.planes[p]);
}

// A width of 720 gets a pitch of 768, and a plane with an x step of 2 gets 384.
PicturePool::PicturePool(const Shape& shape)
    : shape_(shape),
      pitch_(FFALIGN(shape.width, row_alignment)),
      pool_(own(av_buffer_pool_init(Shape{pitch_, shape.height, shape.chroma}.bytes() + end_padding, nullptr))) {}

Picture PicturePool::take() const {
    Owned<AVBufferRef> buffer = own(av_buffer_pool_get(pool_.get()));
    Picture picture;
    uint8_t* data = buffer->data;
    for (int p = 0; p < plane_count; ++p) {
        Plane& plane = picture.planes[p];
        plane = {data, pitch_ / shape_.x_step(p), shape_.width / shape_.x_step(p), shape_.height / shape_.y_step(p)};
        // The next plane starts right behind the last full row of this one.
        data = plane.row(plane.height);
    }
    // The buffer returns to the pool when the last picture that shares it is gone.
    picture.storage = std::move(buffer);
    return picture;
}

}  // namespace video
