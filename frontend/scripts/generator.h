// The lines of "gen_avs.bat". Each is a loop that echoes one script for every source file, row by row.
#pragma once

#include <array>

#include "frontend/batch_text.h"
#include "frontend/scripts/script_template.h"

namespace zorbel {

// A text that begins with "#" makes its row a comment, which is how the optional rows are switched off.
struct ScriptOptions {
    FilterMode mode;
    std::vector<ResizeTarget> targets;
    std::string source_directory, tools_directory;
    std::string file_mask, source_filter;
    std::string conversion;  // without denoising only
    std::string denoise_preset;
    std::string load_sharpen, sharpen, threshold, strength, mask, highq;
    std::string load_reinterpolate, reinterpolate;
    std::array<std::string, 3> plugins;
    std::array<std::string, 4> commands;
};

// One line for each target.
Lines script_generator_lines(const ScriptOptions& options);

}  // namespace zorbel
