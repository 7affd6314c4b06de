// Constants of ISO/IEC 13818-2 that more than one part of the encoder needs.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace movra {

// The values are those of picture_coding_type.
enum class PictureType : uint8_t { none, i, p, b };

// The bits of a picture's pulldown flags.
inline constexpr int top_field_first_flag = 1, repeat_first_field_flag = 2;

inline constexpr int max_f_code = 9;

// The values are those of aspect_ratio_information.
enum class AspectRatio { square_samples = 1, standard_4_3, wide_16_9, wide_221_100 };

// By frame_rate_code, of which 0 is forbidden.
inline constexpr std::array<double, 9> frame_rate_table = {0,  24000.0 / 1001, 24, 25, 30000.0 / 1001, 30,
                                                           50, 60000.0 / 1001, 60};

enum class MpegLevel { main = 1, high_1440, high };

// The bounds of Main Profile, clause 8.
struct LevelLimits {
    int level_indication;
    int width;
    int height;
    int frame_rate_code;
    int luma_samples_per_second;
    int bitrate;
    int vbv_bits;
};

inline constexpr std::array<LevelLimits, 3> level_limit_table = {{
    {8, 720, 576, 5, 10'368'000, 15'000'000, 1'835'008},
    {6, 1440, 1152, 8, 47'001'600, 60'000'000, 7'340'032},
    {4, 1920, 1152, 8, 62'668'800, 80'000'000, 9'781'248},
}};

constexpr const LevelLimits& level_limits(MpegLevel level) { return level_limit_table[static_cast<int>(level) - 1]; }
constexpr int level_vbv_bits(MpegLevel level) { return level_limits(level).vbv_bits; }
constexpr int level_vbv_bytes(MpegLevel level) { return level_vbv_bits(level) / 8; }

// In raster order.
using QuantMatrix = std::array<int16_t, 64>;

// clang-format off
inline constexpr QuantMatrix default_intra_matrix = {
     8, 16, 19, 22, 26, 27, 29, 34,
    16, 16, 22, 24, 27, 29, 34, 37,
    19, 22, 26, 27, 29, 34, 34, 38,
    22, 22, 26, 27, 29, 34, 37, 40,
    22, 26, 27, 29, 32, 35, 40, 48,
    26, 27, 29, 32, 35, 40, 48, 58,
    26, 27, 29, 34, 38, 46, 56, 69,
    27, 29, 35, 38, 46, 56, 69, 83};
// clang-format on

inline constexpr QuantMatrix default_nonintra_matrix = [] {
    QuantMatrix flat;
    flat.fill(16);
    return flat;
}();

// Entries lie within these bounds, and the first of the intra matrix is 8. The quantiser kernels rely on it.
inline constexpr int min_matrix_entry = 8;
inline constexpr int max_matrix_entry = 255;

struct QuantMatrices {
    QuantMatrix intra_matrix = default_intra_matrix;
    QuantMatrix nonintra_matrix = default_nonintra_matrix;
    bool operator==(const QuantMatrices&) const = default;
};

constexpr QuantMatrices clamped(QuantMatrices matrices) {
    for (QuantMatrix* matrix : {&matrices.intra_matrix, &matrices.nonintra_matrix}) {
        for (int16_t& entry : *matrix) entry = std::clamp<int16_t>(entry, min_matrix_entry, max_matrix_entry);
    }
    matrices.intra_matrix[0] = 8;
    return matrices;
}

// A picture's quantiser is a quantiser_scale_code of the non-linear scale, with a fraction.
inline constexpr int max_quantiser_code = 31;
inline constexpr float min_quantiser = 1;
inline constexpr float max_quantiser = max_quantiser_code;

}  // namespace movra
