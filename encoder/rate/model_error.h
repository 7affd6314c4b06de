// Measures how far the plan's expectations are off for the source at hand.
//
// The plan expects each GOP's size at its quantiser from the model, or from the GOP's own curve where the model doesn't
// hold for it. The drift correction makes up for their usual errors; a source for which both are off by much more would
// end far from the size that was asked for.
#pragma once

namespace movra {

struct ModelError {
    float octaves = 0;  // of the step that was needed over the step that the model gives, a running mean
};

// A GOP was coded at that base quantiser, and the plan expected its size at `expected`. `weight` is its size over that
// of an average GOP: a small one says little.
void measure_model_error(ModelError& error, float base, float expected, float weight);

// The planned quantiser, corrected for what part of the error is beyond the drift correction's reach. Mostly none is.
float corrected_quantiser(const ModelError& error, float planned);

}  // namespace movra
