// The block kernels: forward DCT, quantiser and inverse DCT. Every level gives the same bits.
#pragma once

#include <array>
#include <cstdint>

#include "encoder/base/simd_level.h"

namespace movra {

// 8 x 8 values in raster order, or as the forward DCT leaves its coefficients: see transposed() in scans.h.
template <class Value>
struct alignas(16) Block : std::array<Value, 64> {};

// The forward DCT keeps three bits below the point, so that even the finest quantiser has something to round.
inline constexpr int dct_fraction_bits = 3;

// A quantiser as the kernels take it, laid out as the forward DCT leaves the coefficients. A coefficient whose size is
// above the dead zone stands, with the magnitude (size + rounding) x multiplier / 65536, at least 1.
struct StepTable {
    Block<int16_t> dead_zone;
    Block<int16_t> rounding;
    Block<uint16_t> multiplier;
    Block<uint16_t> step;         // matrix entry x quantiser scale: the step in sixteenths
    Block<uint16_t> raster_step;  // the same in raster order, in which dequantising reads them
    bool intra;                   // level n is reconstructed at n steps; a non-intra one at n and a half
};

// What the quantiser makes of each coefficient that stands, laid out as the coefficients are.
struct QuantisedBlock {
    Block<int16_t> columns;  // of the coefficient table: the magnitudes, those that need the escape in one
    // The magnitudes, at most 2047, with the coefficients' signs, in the high 16 bits; the coefficients' indexes in
    // the scan in the low 16, as a coded block's coefficients have them.
    Block<int32_t> levels;
    Block<int32_t> gains;  // the squared error that the reconstructed level removes, in the forward DCT's units
};

struct TransformKernels {
    // Of samples within -255..255 whose rows are 16-byte aligned and `stride` samples apart. The coefficients are left
    // down the columns.
    void (*forward_dct)(const int16_t* samples, int stride, Block<int16_t>& coefficients);

    // The same of two blocks, each with its own stride: AVX2 transforms them side by side.
    void (*forward_dct_pair)(const int16_t* first, int first_stride, const int16_t* second, int second_stride,
                             Block<int16_t>& first_coefficients, Block<int16_t>& second_coefficients);

    // Returns a mask with bit n set where coefficient n stands. The other magnitudes mean nothing.
    uint64_t (*quantise)(const Block<int16_t>& coefficients, const StepTable&, Block<int16_t>& magnitudes);

    // The same for coefficients from the forward DCT, with the levels and their gains; `indexes` are the
    // coefficients' in the scan. What it gives of the coefficients that don't stand means nothing.
    uint64_t (*weigh)(const Block<int16_t>& coefficients, const StepTable&, const Block<int16_t>& indexes,
                      QuantisedBlock& quantised);

    // The same for a search that keeps every level that stands: it leaves out the columns, and puts in `gain` what
    // the levels that stand remove together. An intra block's DC coefficient, which is coded apart, never stands.
    // A `reconstruction`, where there is one, takes what the levels that stand reconstruct to, 0 elsewhere: as
    // dequantise gives them, but laid out as the coefficients are and without mismatch control.
    uint64_t (*weigh_all)(const Block<int16_t>& coefficients, const StepTable&, const Block<int16_t>& indexes,
                          QuantisedBlock& quantised, int& gain, Block<int16_t>* reconstruction);

    // Of whole coefficients in raster order, within the accuracy of IEEE 1180. Adds the result to the samples, with
    // saturation.
    void (*add_inverse_dct)(const Block<int16_t>& coefficients, Block<uint8_t>& samples);

    // The same of two blocks: AVX2 transforms them side by side.
    void (*add_inverse_dct_pair)(const Block<int16_t>& first_coefficients, const Block<int16_t>& second_coefficients,
                                 Block<uint8_t>& first_samples, Block<uint8_t>& second_samples);

    // The same for a block whose only coefficients are `dc` and, where mismatch control sets it, 1 at the end:
    // `corner` 0 or 1. The very values of the whole transform, from far fewer steps.
    void (*add_inverse_dc)(int dc, int corner, Block<uint8_t>& samples);

    // The same for a block whose only coefficients are `value` at raster `position`, and, where mismatch control sets
    // it, 1 at the end: `corner` 0 or 1, and 0 where the position is the end. The very values of the whole transform.
    void (*add_inverse_single)(int position, int value, int corner, Block<uint8_t>& samples);

    // Of levels in raster order, at most 2047 in magnitude; an intra block has none at 0, where `intra_dc` goes.
    // ISO/IEC 13818-2 clause 7.4, with saturation and mismatch control.
    void (*dequantise)(const Block<int16_t>& levels, const StepTable&, int intra_dc, Block<int16_t>& coefficients);

    // As add_inverse_dct, of a reconstruction that weigh_all gives, with an intra block's DC coefficient `intra_dc`
    // (0 for a non-intra block) and mismatch control.
    void (*add_inverse_weighed)(const Block<int16_t>& reconstruction, int intra_dc, Block<uint8_t>& samples);

    // The same of two blocks: AVX2 transforms them side by side.
    void (*add_inverse_weighed_pair)(const Block<int16_t>& first_reconstruction, int first_dc,
                                     const Block<int16_t>& second_reconstruction, int second_dc,
                                     Block<uint8_t>& first_samples, Block<uint8_t>& second_samples);

    // As quantise's mask, of the coefficients whose magnitude is above `least` too, 0..32767; puts in `squares` what
    // their squares add up to. Those of a block from the forward DCT add up to below 2^29.
    uint64_t (*squares_above)(const Block<int16_t>& coefficients, const StepTable&, int least, int& squares);
};

const TransformKernels& transform_kernels(SimdLevel level);

}  // namespace movra
