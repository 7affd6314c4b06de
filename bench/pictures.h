// The picture that the benchmarks work on.
#pragma once

#include <algorithm>
#include <random>

#include "encoder/base/planes.h"

namespace movra {

inline constexpr Geometry pal(720, 576, ChromaFormat::yuv420);

inline Picture noise() {
    Picture picture(pal);
    std::minstd_rand random;
    for (int plane = 0; plane < plane_count; ++plane)
        std::generate_n(picture[plane], pal.plane_size(plane), std::ref(random));
    return picture;
}

}  // namespace movra
