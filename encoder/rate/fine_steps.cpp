#include "encoder/rate/fine_steps.h"

#include <algorithm>
#include <cmath>

#include "encoder/base/numbers.h"
#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

// The steps that can be coded from code 1 to code 2, in sixteenths of code 1's: the flat non-intra entry at code 1. A
// decoder truncates a reconstruction towards zero, and level 1, the most frequent one at these steps, comes out at 3/32
// of the entry: these are the entries at which it loses less than half a unit. At the others the steps lie no higher
// than split rows: clean film at 18 and 20 sixteenths 0.4 and 0.3 dB under the curve through codes 1 and 2, at 22 to
// 24 on it or above.
constexpr int codable_sixteenths[] = {unscaled_matrices, 22, 23, 24, 25, 26, 2 * unscaled_matrices};

// A GOP's bits vary about what they are expected to be: so much is left to the maximum. The last GOP leaves none, as
// nothing after it takes up what it misses.
constexpr float margin_to_maximum = 0.9f;

bool finer_than_code_two(const PictureQuants& quants) { return std::max({quants.q_i, quants.q_p, quants.q_b}) < 2; }

// The finest quantiser's step, in sixteenths of code 1's.
float finest_sixteenths(const PictureQuants& quants) {
    return quantiser_scale(std::min({quants.q_i, quants.q_p, quants.q_b})) * unscaled_matrices;
}

FineSteps at_step(const PictureQuants& quants, int sixteenths) {
    FineSteps fine = {sixteenths % unscaled_matrices == 0 ? unscaled_matrices : sixteenths, quants};
    const float factor = sixteenths / finest_sixteenths(quants);
    for (PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
        fine.quants[type] = scaled_quantiser(quants[type], factor);
    }
    return fine;
}

float extra_bits(const FineStepBudget& budget, float planned_sixteenths, float coded_sixteenths) {
    return budget.planned_bits * (std::pow(planned_sixteenths / coded_sixteenths, budget.exponent) - 1);
}

}  // namespace

FineSteps fine_steps(const PictureQuants& planned, const FineStepBudget& budget, float owed_bits) {
    if (!finer_than_code_two(planned)) return {unscaled_matrices, planned};

    const float sixteenths = finest_sixteenths(planned);
    const int* coarser = std::ranges::lower_bound(codable_sixteenths, sixteenths);
    const int* finer = coarser == std::begin(codable_sixteenths) ? coarser : coarser - 1;
    const float finer_extra = extra_bits(budget, sixteenths, *finer);
    const float coarser_extra = extra_bits(budget, sixteenths, *coarser);
    const float margin = budget.last_gop ? 1 : margin_to_maximum;
    const bool finer_fits = budget.planned_bits + finer_extra <= margin * budget.most_bits;
    const bool finer_chosen = finer_fits && std::abs(owed_bits + finer_extra) < std::abs(owed_bits + coarser_extra);
    return at_step(planned, finer_chosen ? *finer : *coarser);
}

float fine_step_extra_bits(const PictureQuants& planned, const PictureQuants& coded, const FineStepBudget& budget) {
    if (!finer_than_code_two(planned)) return 0;
    return extra_bits(budget, finest_sixteenths(planned), finest_sixteenths(coded));
}

float coded_quantiser(float quantiser, int matrix_sixteenths) {
    if (matrix_sixteenths == unscaled_matrices) return quantiser;
    return scaled_quantiser(quantiser, static_cast<float>(unscaled_matrices) / matrix_sixteenths);
}

float step_of_coded(float coded, int matrix_sixteenths) {
    if (matrix_sixteenths == unscaled_matrices) return coded;
    return scaled_quantiser(coded, static_cast<float>(matrix_sixteenths) / unscaled_matrices);
}

QuantMatrices scaled_matrices(QuantMatrices matrices, int matrix_sixteenths) {
    if (matrix_sixteenths == unscaled_matrices) return matrices;
    for (QuantMatrix* matrix : {&matrices.intra_matrix, &matrices.nonintra_matrix}) {
        for (int16_t& entry : *matrix) entry = nint<int16_t>(entry * matrix_sixteenths / float{unscaled_matrices});
    }
    return clamped(matrices);
}

}  // namespace movra
