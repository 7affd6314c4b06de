// One encode, from set-up to the closed files. The silent run and the dialog run share it.
#pragma once

#include <functional>

#include "encoder/app/given_settings.h"
#include "encoder/base/reporter.h"
#include "encoder/base/run_control.h"

namespace movra {

// A run ends in `finished`, in `abort` after a fatal error of a pass, or in `none` after any other error and a quit.
enum class AppState { none = 0, initialise = 10, start_pass1 = 11, start_pass2 = 12, abort = 98, finished = 99 };

struct RunResult {
    AppState app_state = AppState::finished;
    Failure failure;  // of the code `success` when finished
};

// Runs on the calling thread: `run_encode(read_settings(arguments), reporter, control)` is a whole encode.
// A failure has gone to the log and to standard error. `on_ready` gets the settings in force before the first pass.
RunResult run_encode(const GivenSettings& given, Reporter& reporter, const RunControl& control,
                     const std::function<void(const EncSettings&)>& on_ready = {});

}  // namespace movra
