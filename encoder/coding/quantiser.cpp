#include "encoder/coding/quantiser.h"

namespace movra {
namespace {

// The share of a step that is added before the division.
struct Rounding {
    float intra;
    float nonintra;
};

// A plain quantiser needs a dead zone. A level search only ever lowers a level, so it starts from the higher one.
constexpr Rounding dead_zone = {0.4f, 0};
constexpr Rounding before_level_search = {0.5f, 0.2f};

StepTable step_table(const QuantMatrix& matrix, int scale, float rounding) {
    constexpr int sixteenths_per_unit = 16 >> dct_fraction_bits;
    StepTable table;
    for (int i = 0; i < 64; ++i) {
        const int matrix_recip = 65535 / matrix[i];
        table.step[i] = matrix[i] * scale;
        table.multipliers.multiplier[i] = (sixteenths_per_unit * matrix_recip + scale - 1) / scale;
        table.multipliers.rounding[i] = static_cast<uint16_t>(rounding * table.step[i] / sixteenths_per_unit + 0.5f);
    }
    return table;
}

}  // namespace

Quantisers::Quantisers(const QuantMatrices& matrices, EncoderProfile profile) {
    const Rounding rounding = profile == EncoderProfile::fast ? dead_zone : before_level_search;
    for (int code = 1; code <= max_quantiser_code; ++code) {
        intra[code] = step_table(matrices.intra_matrix, quantiser_scales[code], rounding.intra);
        nonintra[code] = step_table(matrices.nonintra_matrix, quantiser_scales[code], rounding.nonintra);
    }
}

}  // namespace movra
