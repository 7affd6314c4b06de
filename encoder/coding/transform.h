// The block kernels: forward DCT, quantiser and inverse DCT. Every level gives the same bits.
#pragma once

#include <array>
#include <cstdint>

#include "encoder/base/simd_level.h"

namespace movra {

// 8 x 8 values in raster order.
template <class Value>
struct alignas(16) Block : std::array<Value, 64> {};

// The forward DCT keeps three bits below the point, so that even the finest quantiser has something to round.
inline constexpr int dct_fraction_bits = 3;

// A quantiser as the kernel takes it. A coefficient whose size is above the dead zone stands, with the magnitude
// (size + rounding) x multiplier / 65536, at least 1.
struct QuantMultipliers {
    Block<int16_t> dead_zone;
    Block<int16_t> rounding;
    Block<uint16_t> multiplier;
};

struct TransformKernels {
    // Of samples within -255..255 whose rows are 16-byte aligned and `stride` samples apart.
    void (*forward_dct)(const int16_t* samples, int stride, Block<int16_t>& coefficients);

    // Returns a mask with bit n set where coefficient n stands. The other magnitudes mean nothing.
    uint64_t (*quantise)(const Block<int16_t>& coefficients, const QuantMultipliers&, Block<int16_t>& magnitudes);

    // Of whole coefficients, within the accuracy of IEEE 1180. Adds the result to the samples, with saturation.
    void (*add_inverse_dct)(const Block<int16_t>& coefficients, Block<uint8_t>& samples);
};

const TransformKernels& transform_kernels(SimdLevel level);

}  // namespace movra
