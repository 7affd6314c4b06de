// From a macroblock's full-pel vectors to the half-pel vectors that are coded, and the direction of a B macroblock.
#pragma once

#include "encoder/base/settings.h"
#include "encoder/base/thread_context.h"
#include "encoder/motion/blocks.h"
#include "encoder/motion/halfpel_kernels.h"

namespace movra {

// The SADs at the full-pel vectors, where the search has just measured them.
struct FullpelSads {
    int forward = unknown_sad, backward = unknown_sad;
};

// Sets fwd_halfpel to the best position within half a sample of fwd_fullpel.
void refine_p_halfpel(const EncSettings& settings, const PictureJob& job, Position at, const Block16& current_block,
                      FullpelSads fullpel_sads, MacroblockRecord& record);

// The same for both vectors; also sets the direction.
void refine_b_halfpel(const EncSettings& settings, const PassFlags& pass, const PictureJob& job, Position at,
                      const Block16& current_block, FullpelSads fullpel_sads, MacroblockRecord& record);

// For a macroblock predicted from one side: refines that side's vector as refine_b_halfpel does, and weighs the other
// at its own position only. Also sets the direction, one of the two.
void refine_b_chosen_halfpel(const EncSettings& settings, const PictureJob& job, Position at,
                             const Block16& current_block, MacroblockRecord& record);

}  // namespace movra
