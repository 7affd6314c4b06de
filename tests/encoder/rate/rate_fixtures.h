// What the tests of the rate control share.
#pragma once

#include <string_view>
#include <vector>

#include "encoder/base/settings.h"
#include "encoder/rate/first_pass_sizes.h"
#include "tests/encoder/fixtures.h"

namespace movra {

// 720 x 576 at 25 frames a second.
inline EncSettings pal_settings(int bitrate, int max_bitrate, int frames = 1000) {
    EncSettings settings;
    settings.geometry = pal;
    settings.bitrate = bitrate;
    settings.max_bitrate = max_bitrate;
    settings.last_frame = frames - 1;
    return settings;
}

// One letter of `types` for each size.
inline std::vector<PictureSize> pictures(std::string_view types, const std::vector<int>& bytes) {
    std::vector<PictureSize> sizes;
    for (const char type : types) sizes.push_back({bytes.at(sizes.size()), type_of(type)});
    return sizes;
}

}  // namespace movra
