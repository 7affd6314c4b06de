// Chooses a picture's intra_vlc_format.
#pragma once

#include "encoder/base/planes.h"
#include "encoder/coding/quantiser.h"
#include "encoder/coding/scans.h"

namespace movra {

// Table one wins where blocks keep many coefficients, and loses by its longer end of block where they keep few.
// A sample of the picture's blocks decides.
bool prefers_intra_table_one(const EncSettings& settings, const Picture& source, const StepTable& steps,
                             const Scan& scan);

}  // namespace movra
