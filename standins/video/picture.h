// Planar pictures: views of shared samples, and a pool that hands out new ones.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/frame_server.h"
#include "standins/video/ffmpeg.h"

namespace video {

inline constexpr int plane_count = 3;  // Y, U, V
inline constexpr uint8_t black[plane_count] = {16, 128, 128};

enum class Chroma { yuv420, yuv422 };

struct Shape {
    int width = 0;
    int height = 0;
    Chroma chroma = Chroma::yuv420;

    // How many luma columns and rows one sample of a plane stands for.
    int x_step(int plane) const { return plane > 0 ? 2 : 1; }
    int y_step(int plane) const { return plane > 0 && chroma == Chroma::yuv420 ? 2 : 1; }

    // Whether each field has whole rows of chroma.
    bool has_whole_fields() const { return height % (2 * y_step(1)) == 0; }

    size_t bytes() const { return size_t(width) * (height + height / y_step(1)); }
    AVPixelFormat pixel_format() const { return chroma == Chroma::yuv420 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV422P; }
    bool operator==(const Shape&) const = default;
};

// To a program 4:2:0 is YV12, and 4:2:2 is YUY2.
platform::VideoInfo video_info(const Shape& shape, AVRational rate, int frame_count);

struct Plane {
    uint8_t* data = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;

    uint8_t* row(int y) const { return data + ptrdiff_t(y) * pitch; }
};

void copy_plane(const Plane& to, const Plane& from);
void fill_plane(const Plane& plane, uint8_t value);

// Only who took a picture from its pool writes to it, and only before handing it on.
struct Picture {
    std::array<Plane, plane_count> planes;
    std::shared_ptr<const void> storage;

    // The part of that shape whose corner is the luma sample (left, top).
    Picture window(int left, int top, const Shape& shape) const;

    // 0 is the top field, 1 the bottom field.
    Picture field(int parity) const;
};

void copy_picture(const Picture& to, const Picture& from);

// Pictures of one shape. Their memory returns to the pool, so that a steady flow of them touches no fresh pages.
class PicturePool {
public:
    explicit PicturePool(const Shape& shape);
    Picture take() const;

private:
    Shape shape_;
    int pitch_;
    Owned<AVBufferPool> pool_;
};

}  // namespace video
