// The rows of a frame-server script for each way of denoising, with a {name} for each text of the user's.
#pragma once

#include <string>
#include <vector>

#include "frontend/scripts/resize_table.h"

namespace zorbel {

enum class FilterMode { None, Progressive, InterlacedTff, InterlacedBff };

// How a row is sent to the script and joined to the next one. A creates the script and K ends the line; the others
// differ in their blanks only.
enum class Joiner { A, B, C, D, E, F, G, H, I, J, K };

struct ScriptRow {
    std::string text;
    Joiner joiner;
};

using ScriptTemplate = std::vector<ScriptRow>;

ScriptTemplate script_template(FilterMode mode, const ResizeTarget& target);

}  // namespace zorbel
