// The second of two passes: the plan from the first pass's sizes, and the GOP loop that follows it.
#pragma once

#include <vector>

#include "encoder/passes/pass.h"
#include "encoder/rate/bit_plan.h"

namespace movra {

struct SecondPassPlan {
    BitPlan bits;
    std::vector<int> picture_limit_table;
};

SecondPassPlan intermediate_pass(const Session& session);

// Returns how the source differed from that of the first pass. Throws a Failure.
Pass2IntakeRecord encode_pass2_gops(Pass& pass, SecondPassPlan plan);

}  // namespace movra
