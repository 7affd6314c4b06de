#include "encoder/coding/quantiser.h"

#include "encoder/base/numbers.h"
#include "encoder/coding/scans.h"

namespace movra {
namespace {

// In steps. Intra level n is reconstructed at n steps, non-intra level n at n and a half.
struct Rounding {
    float dead_zone;
    float offset;  // added before the division
};

struct Roundings {
    Rounding intra;
    Rounding nonintra;
};

// By LevelSearch. Smaller levels have shorter codes: what a search doesn't weigh, the quantiser has to assume.
constexpr Roundings roundings[] = {
    {.intra = {0.60f, 0.45f}, .nonintra = {1.02f, -0.2f}},
    {.intra = {0.52f, 0.45f}, .nonintra = {0.85f, -0.2f}},
    {.intra = {0.50f, 0.50f}, .nonintra = {0.85f, 0}},
};

// The dead zone's in B pictures whose levels the greedy walk would otherwise choose. The walk drops most of their small
// levels, whose bits a B picture weighs the most: with the dead zone of 1.02 steps, a first pass of such pictures came
// out up to 2 % larger by the GOP than the walk's, unevenly between scenes, and the plan moved bits between them.
constexpr Roundings walkless_b_roundings = {.intra = roundings[0].intra, .nonintra = {1.2f, -0.2f}};

StepTable step_table(const QuantMatrix& matrix, int scale, Rounding rounding, bool intra) {
    constexpr int sixteenths_per_unit = 16 >> dct_fraction_bits;
    StepTable table;
    table.intra = intra;
    // Laid out as the forward DCT leaves the coefficients.
    for (int position = 0; position < 64; ++position) {
        const int i = transposed(position), matrix_recip = 65535 / matrix[position];
        table.step[i] = matrix[position] * scale;
        table.raster_step[position] = table.step[i];
        const float step = static_cast<float>(table.step[i]) / sixteenths_per_unit;
        table.dead_zone[i] = truncated(rounding.dead_zone * step);
        table.rounding[i] = nint(rounding.offset * step);
        table.multiplier[i] = (sixteenths_per_unit * matrix_recip + scale - 1) / scale;
    }
    return table;
}

void fill_step_tables(Quantisers& quantisers, const QuantMatrices& matrices, const Roundings& rounding) {
    for (int code = 1; code <= max_quantiser_code; ++code) {
        quantisers.intra[code] = step_table(matrices.intra_matrix, quantiser_scales[code], rounding.intra, true);
        quantisers.nonintra[code] =
            step_table(matrices.nonintra_matrix, quantiser_scales[code], rounding.nonintra, false);
    }
}

}  // namespace

LevelSearch level_search_of(EncoderProfile profile) {
    if (profile == EncoderProfile::fast) return LevelSearch::none;
    return profile == EncoderProfile::best ? LevelSearch::trellis : LevelSearch::greedy;
}

Quantisers::Quantisers(const QuantMatrices& matrices, LevelSearch search) : search(search) {
    fill_step_tables(*this, matrices, roundings[static_cast<int>(search)]);
}

Quantisers walkless_b_quantisers(const QuantMatrices& matrices) {
    Quantisers quantisers(matrices, LevelSearch::none);
    fill_step_tables(quantisers, matrices, walkless_b_roundings);
    return quantisers;
}

}  // namespace movra
