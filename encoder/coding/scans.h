// The two orders in which a block's coefficients are coded: ISO/IEC 13818-2 figures 7-2 and 7-3.
#pragma once

#include <array>
#include <cstdint>

#include "encoder/coding/transform.h"

namespace movra {

// Where the forward DCT leaves the coefficient of a raster position: it writes them down the columns, which spares it
// turning the block back. The quantiser's tables are laid out alike; the inverse DCT takes the raster.
constexpr int transposed(int position) { return position % 8 * 8 + position / 8; }

class Scan {
public:
    constexpr Scan(const std::array<uint8_t, 64>& figure) {
        for (uint8_t position = 0; position < 64; ++position) {
            position_of[figure[position]] = position;
            const int coefficient = transposed(position);
            coefficient_of[figure[position]] = static_cast<uint8_t>(coefficient);
            index_of[coefficient] = figure[position];
            for (int row_bits = 0; row_bits < 256; ++row_bits) {
                if (row_bits >> coefficient % 8 & 1) row_masks_[coefficient / 8][row_bits] |= 1ull << figure[position];
            }
        }
    }

    // Turns a mask of coefficients, as the forward DCT lays them out, into one of places in the scan.
    constexpr uint64_t in_scan_order(uint64_t coefficient_mask) const {
        uint64_t mask = 0;
        for (int row = 0; row < 8; ++row) mask |= row_masks_[row][coefficient_mask >> 8 * row & 0xFF];
        return mask;
    }

    std::array<uint8_t, 64> position_of{};     // in the raster, of each place in the scan
    std::array<uint8_t, 64> coefficient_of{};  // in the forward DCT's layout, of each place in the scan
    Block<int16_t> index_of{};                 // in the scan, of each coefficient in the forward DCT's layout

private:
    std::array<std::array<uint64_t, 256>, 8> row_masks_{};
};

// clang-format off
inline constexpr Scan zigzag_scan({
     0,  1,  5,  6, 14, 15, 27, 28,
     2,  4,  7, 13, 16, 26, 29, 42,
     3,  8, 12, 17, 25, 30, 41, 43,
     9, 11, 18, 24, 31, 40, 44, 53,
    10, 19, 23, 32, 39, 45, 52, 54,
    20, 22, 33, 38, 46, 51, 55, 60,
    21, 34, 37, 47, 50, 56, 59, 61,
    35, 36, 48, 49, 57, 58, 62, 63});

inline constexpr Scan alternate_scan({
     0,  4,  6, 20, 22, 36, 38, 52,
     1,  5,  7, 21, 23, 37, 39, 53,
     2,  8, 19, 24, 34, 40, 50, 54,
     3,  9, 18, 25, 35, 41, 51, 55,
    10, 17, 26, 30, 42, 46, 56, 60,
    11, 16, 27, 31, 43, 47, 57, 61,
    12, 15, 28, 32, 44, 48, 58, 62,
    13, 14, 29, 33, 45, 49, 59, 63});
// clang-format on

}  // namespace movra
