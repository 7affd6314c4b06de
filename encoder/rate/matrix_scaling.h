// Luminance gain: dark GOPs get finer quantiser matrices.
#pragma once

#include "encoder/base/mpeg2.h"

namespace movra {

// The level is 1..4. A GOP with a mean luma above 64 keeps the matrices as they are.
QuantMatrices scale_quant_matrices(int level, int mean_luma, QuantMatrices matrices);

}  // namespace movra
