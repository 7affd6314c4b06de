// The greedy level search: a level stays where it pays for its bits.
#pragma once

#include "encoder/coding/block_coder.h"

namespace movra {

// As choose_levels(), for a block so weighed, with LevelSearch::greedy. In a file of its own, so that the walk is
// built with the options that suit it.
Cost greedy_levels(const BlockRules& rules, const WeighedBlock& weighed, CodedBlock& block);

}  // namespace movra
