// Brings decoded frames to one shape, whatever they come as. A frame that has that shape already is not copied.
#pragma once

#include <optional>

#include "standins/video/scaler.h"

namespace video {

class Converter {
public:
    explicit Converter(const Shape& shape) : shape_(shape) {}

    Picture convert(const Frame& frame);

private:
    Scaler::Input input_of(const AVFrame& frame) const;

    Shape shape_;
    std::optional<Scaler> scaler_;
};

}  // namespace video
