// Runs the lines of a batch file in the current folder, and shows each command behind a prompt first.
#pragma once

#include <span>
#include <string>

namespace batchrun {

// A command that fails is reported and the batch goes on. True when none failed.
bool run_batch(std::span<const std::string> lines);

}  // namespace batchrun
