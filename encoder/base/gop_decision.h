// What the look-ahead decides about a GOP.
#pragma once

namespace movra {

inline constexpr int longest_gop = 36;
inline constexpr int most_b_pictures = 3;
inline constexpr int max_gop_ratio_index = 32;

struct GopDecision {
    int length = 1;
    int b_pictures = 0;  // between two anchors
    bool closed = false;
    int gop_ratio_index = 1;  // how much its pictures change, 1..32; selects the ratios of its quantisers
};

}  // namespace movra
