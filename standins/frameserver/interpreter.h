// Runs a script.
#pragma once

#include "standins/frameserver/clip.h"
#include "standins/frameserver/script.h"

namespace frameserver {

// The value of the last statement, or `last` when that statement has none.
platform::AVSValue run_script(const Script& script, const std::shared_ptr<CacheBudget>& budget);

}  // namespace frameserver
