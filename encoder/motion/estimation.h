// Motion estimation of a whole picture: the vectors of every macroblock, the directions of a B picture, the f_codes.
// The first pass searches; the second starts from the vectors that the pass database restored, which lie inside the
// picture.
#pragma once

#include "encoder/base/settings.h"
#include "encoder/base/thread_context.h"

namespace movra {

// The largest magnitudes of a stored full-pel vector, in samples. Refinement adds at most half a sample.
inline constexpr int max_fullpel_x = 252;
inline constexpr int max_fullpel_y = 62;

// The smallest f_code whose range is twice that largest component, in half samples; 0 when there is none.
constexpr int fcode_for_range(int largest) {
    for (int f_code = 1; f_code <= max_f_code; ++f_code) {
        if (largest <= 8 << (f_code - 1)) return f_code;
    }
    return 0;
}

void estimate_p_motion(const EncSettings& settings, const PassFlags& pass, const PictureJob& job);
void estimate_b_motion(const EncSettings& settings, const PassFlags& pass, const PictureJob& job);

// Whether the second pass searches the vectors of a P or B picture coded at this quantiser again on the final
// references, rather than restore the first pass's: in profiles fast and normal, at twice the first pass's step or
// wider (quantiser_scale.h).
bool searches_vectors_again(const EncSettings& settings, float quantiser);

// Whether the second pass refines the P or B picture's restored vectors, each macroblock from its own record and the
// references alone: its rows may then be restored in any order and side by side. A macroblock searched again reads
// its neighbours' vectors, so a picture that searches goes through estimate_p_motion or estimate_b_motion.
bool restores_rows_apart(const EncSettings& settings, const PassFlags& pass, const PictureJob& job);

// Macroblock rows first..end-1 of such a picture, as estimate_p_motion or estimate_b_motion restores them.
void restore_motion_rows(const EncSettings& settings, const PassFlags& pass, const PictureJob& job, int first_row,
                         int end_row);

// Once every macroblock has its vectors.
void set_f_codes(const PictureJob& job);

}  // namespace movra
