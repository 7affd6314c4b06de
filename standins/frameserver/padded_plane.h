// A copy of a plane with its edge repeated once all round, so that a 3 x 3 filter needs no cases for the edge.
#pragma once

#include <algorithm>
#include <vector>

#include "standins/video/picture.h"

namespace frameserver {

class PaddedPlane {
public:
    void assign(const video::Plane& plane) {
        pitch_ = plane.width + 2;
        samples_.resize(std::max(samples_.size(), size_t(pitch_) * (plane.height + 2)));
        for (int y = -1; y <= plane.height; ++y) {
            const uint8_t* from = plane.row(std::clamp(y, 0, plane.height - 1));
            uint8_t* to = &samples_[offset(y)];
            std::copy_n(from, plane.width, to);
            to[-1] = from[0];
            to[plane.width] = from[plane.width - 1];
        }
    }

    const uint8_t* row(int y) const { return &samples_[offset(y)]; }

private:
    size_t offset(int y) const { return size_t(y + 1) * pitch_ + 1; }

    std::vector<uint8_t> samples_;
    int pitch_ = 0;
};

// In this form the compiler keeps a loop over samples in bytes.
inline uint8_t distance(uint8_t a, uint8_t b) { return uint8_t(a > b ? a : b) - uint8_t(a > b ? b : a); }

}  // namespace frameserver
