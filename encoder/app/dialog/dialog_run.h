// The dialog run, for a caller that knows nothing of Qt.
#pragma once

#include <optional>

#include "encoder/app/given_settings.h"
#include "encoder/base/run_control.h"

namespace movra {

// The exit code, or nothing when there is no display for the window and no run was started.
std::optional<int> run_in_dialog(const GivenSettings& given, RunControl& control);

}  // namespace movra
