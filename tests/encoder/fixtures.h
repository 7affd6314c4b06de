// What the tests of several parts of the encoder share.
#pragma once

#include <algorithm>
#include <random>
#include <string_view>
#include <vector>

#include "encoder/base/mpeg2.h"
#include "encoder/base/planes.h"
#include "encoder/base/simd_level.h"

namespace movra {

inline constexpr Geometry pal(720, 576, ChromaFormat::yuv420);

// From MMX up to this processor's own.
inline std::vector<SimdLevel> supported_levels() {
    std::vector<SimdLevel> levels;
    for (int level = 1; level <= static_cast<int>(detect_simd_level()); ++level) levels.push_back(SimdLevel{level});
    return levels;
}

// Of samples below `range`.
inline Picture noise_picture(const Geometry& geometry, std::mt19937& random, int range = 256) {
    Picture picture(geometry);
    for (int plane = 0; plane < plane_count; ++plane)
        std::generate_n(picture[plane], geometry.plane_size(plane), [&] { return random() % range; });
    return picture;
}

constexpr PictureType type_of(char letter) { return PictureType(std::string_view("-IPB").find(letter)); }

}  // namespace movra
