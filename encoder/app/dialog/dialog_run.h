// The dialog run, for a caller that knows nothing of Qt. It lives in a library of its own beside the program, which
// only a run with a window loads: the window's libraries cost a silent run no time to load.
#pragma once

#include "encoder/app/application.h"

namespace movra {

inline constexpr const char* dialog_library_name = "movra_dialog.dll";

// The library's one export. The exit code, or no_dialog_run when there is no display for the window and no run was
// started.
using RunInDialogFunction = int(const GivenSettings& given, RunControl& control, RunDisplayedFunction* run);
inline constexpr const char* run_in_dialog_name = "run_in_dialog";
inline constexpr int no_dialog_run = -1;

}  // namespace movra
