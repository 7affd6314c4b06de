// What sources and filters are. Between them all pictures are planar; YUY2 is packed only for the program.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/frame_server.h"
#include "standins/video/picture.h"

namespace frameserver {

using video::Chroma;
using video::Picture;
using video::PicturePool;
using video::Plane;
using video::Shape;

inline constexpr int max_side = 8192;  // of a picture

// Refuses a call. The interpreter adds the function's name and its place.
inline void require(bool condition, const std::string& complaint) {
    if (!condition) throw std::runtime_error(complaint);
}

struct Format {
    Shape shape;
    AVRational rate;
    int64_t frame_count;
};

// The memory for kept pictures, which the clips that keep some share evenly.
struct CacheBudget {
    int megabytes = 16;
    int clips = 0;
};

class Clip : public platform::IClip {
public:
    using Renderer = std::function<Picture(int n)>;

    // Refuses a format that is out of bounds.
    static void check(const Format& format);

    Clip(const Format& format, Renderer render);
    ~Clip() override;

    const Format& format() const { return format_; }
    const Shape& shape() const { return format_.shape; }

    // A number outside the clip gives the picture at the nearer end.
    Picture picture(int64_t n);

    // Every clip remembers its last picture. From now on this one keeps more, for who steps back in it.
    void keep_pictures(const std::shared_ptr<CacheBudget>& budget);

    platform::PVideoFrame GetFrame(int n, platform::IScriptEnvironment* environment) final;
    const platform::VideoInfo& GetVideoInfo() const final { return info_; }

protected:
    // Frame `n` of a 4:2:2 clip as YUY2, in the first plane.
    virtual Picture packed_picture(int n);

private:
    struct Kept {
        int n;
        Picture picture;
    };

    int clamped(int64_t n) const;
    size_t capacity() const;

    Format format_;
    platform::VideoInfo info_;
    Renderer render_;
    std::shared_ptr<CacheBudget> budget_;
    std::deque<Kept> kept_;  // the one used last comes first
    std::optional<PicturePool> packed_pool_;
};

using ClipRef = std::shared_ptr<Clip>;

// `render` makes the picture of a frame number within the clip. It may own what can't be copied.
template <class Render>
ClipRef make_clip(const Format& format, Render render) {
    return std::make_shared<Clip>(
        format, [shared = std::make_shared<Render>(std::move(render))](int n) { return (*shared)(n); });
}

}  // namespace frameserver
