// Lanczos scaling and colour conversion, from any of FFmpeg's pixel formats to a planar picture of video range.
#pragma once

#include <vector>

#include "standins/video/picture.h"

namespace video {

class Scaler {
public:
    struct Input {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        bool full_range = false;
        bool interlaced = false;  // the two fields are scaled apart

        bool operator==(const Input&) const = default;
    };

    Scaler(const Input& input, const Shape& output);
    Scaler(const Shape& input, const Shape& output, bool interlaced);

    const Input& input() const { return input_; }

    Picture scale(const AVFrame& frame) const;
    Picture scale(const Picture& picture) const;

private:
    static constexpr int max_planes = 4;

    Picture scale(const uint8_t* const data[max_planes], const int pitches[max_planes]) const;

    Input input_;
    std::vector<Owned<SwsContext>> contexts_;  // one for the frame, or one for each field
    PicturePool pool_;
};

}  // namespace video
