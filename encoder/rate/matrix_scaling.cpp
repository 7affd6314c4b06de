/*
 * Scales both quantiser matrices of a GOP by one percentage, looked up by level and by mean luma.
 * The luma is first brought into the table's columns: below 23 it takes the first, and above 64
 * the matrices return untouched.
 */
#include "encoder/rate/matrix_scaling.h"

#include "encoder/base/numbers.h"

namespace movra {
namespace {

// Darker GOPs are scaled like the first of these, brighter ones than the last not at all.
constexpr int first_scaled_luma = 23;
// These two bounds also set the table's width, 64 - 23 + 1 = 42 columns, so moving either means
// refilling every row.
constexpr int last_scaled_luma = 64;

// In percent, by matrix_level and mean luma.
// clang-format off
constexpr uint8_t matrix_scale_tables[4][last_scaled_luma - first_scaled_luma + 1] = {
    { 85,  86,  86,  86,  87,  87,  88,  88,  89,  89,  90,  90,  91,  91,  92,  92,  93,  93,  94,  94,  95,
      96,  97,  98,  98,  99,  99,  99,  99, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
    { 75,  75,  75,  75,  76,  77,  78,  78,  79,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,
      91,  92,  93,  93,  94,  94,  95,  95,  96,  96,  97,  97,  98,  98,  98,  99,  99,  99, 100, 100, 100},
    { 65,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,
      85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  96,  97,  97,  98,  98,  99,  99, 100, 100},
    { 50,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  62,  64,  66,  68,  70,  72,  74,  76,  78,
      80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99, 100},
};
// clang-format on

}  // namespace

QuantMatrices scale_quant_matrices(int level, int mean_luma, QuantMatrices matrices) {
    if (mean_luma > last_scaled_luma) return matrices;

    // The level has to be 1 to 4, as it picks the row directly. Level 4 at a mean luma of 40 reads
    // column 17, 72 %, and a matrix entry of 50 becomes 36.
    const float factor = matrix_scale_tables[level - 1][std::max(mean_luma - first_scaled_luma, 0)] / 100.f;
    for (QuantMatrix* matrix : {&matrices.intra_matrix, &matrices.nonintra_matrix}) {
        for (int16_t& entry : *matrix) entry = nint<int16_t>(factor * entry);
    }
    return clamped(matrices);
}

}  // namespace movra
