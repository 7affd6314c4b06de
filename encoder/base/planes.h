// Storage for the Y, Cb and Cr planes of one picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "encoder/base/geometry.h"

namespace movra {

// The kernels' aligned loads and stores rely on plain allocations.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);

template <class Sample>
class Planes {
public:
    Planes() = default;
    explicit Planes(const Geometry& geometry) {
        for (int plane = 0; plane < plane_count; ++plane) planes_[plane].resize(geometry.plane_size(plane));
    }

    Sample* operator[](int plane) { return planes_[plane].data(); }
    const Sample* operator[](int plane) const { return planes_[plane].data(); }
    Sample* luma() { return planes_[0].data(); }
    const Sample* luma() const { return planes_[0].data(); }

    bool operator==(const Planes&) const = default;

private:
    std::array<std::vector<Sample>, plane_count> planes_;
};

using Picture = Planes<uint8_t>;

}  // namespace movra
