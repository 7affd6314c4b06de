// Motion estimation of a whole picture: the vectors of every macroblock, the directions of a B picture, the f_codes.
// The first pass searches; the second starts from the vectors that the pass database restored.
#pragma once

#include "encoder/base/settings.h"
#include "encoder/base/thread_context.h"

namespace movra {

void estimate_p_motion(const EncSettings& settings, const PassFlags& pass, const PictureJob& job);
void estimate_b_motion(const EncSettings& settings, const PassFlags& pass, const PictureJob& job);

}  // namespace movra
