// One run of the system's sox, from WAV files to a WAV file.
#pragma once

#include "standins/tools/tool.h"

namespace tools {

struct SoxCommand {
    Arguments options = {};
    Arguments inputs;
    std::string output;
    Arguments effects;
};

void run_sox(const SoxCommand& command);

}  // namespace tools
