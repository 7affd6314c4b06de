// One-pass VBR: samples the source, plans from the samples, and steers one writing pass along the plan.
#pragma once

#include "encoder/passes/pass.h"

namespace movra {

// Throws a Failure.
void one_pass_vbr(Pass& pass);

}  // namespace movra
