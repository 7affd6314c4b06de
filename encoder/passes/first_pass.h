// The GOP loops that code at the quantisers which the settings give. Both throw a Failure.
#pragma once

#include "encoder/passes/pass.h"

namespace movra {

// The first of two passes, which measures; or the plain constant quantiser, which checks nothing.
void encode_pass1_gops(Pass& pass);

// Constant quantiser with maximum bitrate.
void encode_cq_gops(Pass& pass);

}  // namespace movra
