// Measures how far the plan's quantiser model is off for the source at hand.
//
// The model suits ordinary footage, and the drift correction makes up for its usual errors. Grain is another matter:
// it vanishes within a few quantiser steps, sizes fall several times faster than modelled, and the drift correction
// alone would end at half the size that was asked for.
#pragma once

namespace movra {

struct ModelError {
    float octaves = 0;  // of the step that was needed over the step that the model gives, a running mean
};

// A GOP coded at that base quantiser came out at `size_ratio` times its first-pass size. `weight` is its size
// over that of an average GOP: a small one says little.
void measure_model_error(ModelError& error, float base, float size_ratio, float weight);

// The planned quantiser, corrected for what part of the error is beyond the drift correction's reach. Mostly none is.
float corrected_quantiser(const ModelError& error, float planned);

}  // namespace movra
