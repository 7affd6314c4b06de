// Measures how far the plan's expectations are off for the source at hand.
//
// The plan expects each GOP's size at its quantiser from the model, or from the GOP's own curve where the model doesn't
// hold for it. Both are off for most sources by a lasting amount: Movra's bits mostly fall faster with the step than
// the model's, and a GOP's own curve is a single power of the step through two codings.
#pragma once

namespace movra {

struct ModelError {
    float octaves = 0;  // of the step that was needed over the step that the model gives, a running mean
};

// A GOP was coded at that base quantiser, and the plan expected its size at `expected`. `weight` is its size over that
// of an average GOP: a small one says little. `steepness` is how many times faster its bits fall with the step than
// the plan's expectation has them fall.
void measure_model_error(ModelError& error, float base, float expected, float weight, float steepness);

// The planned quantiser, corrected for what part of the error lies beyond the tolerance.
float corrected_quantiser(const ModelError& error, float planned, float tolerated_octaves);

}  // namespace movra
