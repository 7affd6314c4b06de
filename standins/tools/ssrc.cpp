// ssrc: resamples a WAV file and brings its peak to full scale.
#include <map>

#include "standins/tools/sox_command.h"

namespace tools {
namespace {

void ssrc(const Arguments& arguments) {
    const Arguments values = require_form(arguments, "--rate 48000 --normalize --twopass --dither TYPE INPUT OUTPUT");
    const std::map<std::string, Arguments> dithers = {
        {"0", {}},
        {"1", {"dither"}},        // without noise shaping
        {"2", {"dither", "-S"}},  // sloped triangular
        {"3", {"dither", "-s"}},  // shaped to the threshold of hearing
    };
    const auto dither = dithers.find(values[0]);
    if (dither == dithers.end()) throw Failure("the dither type must be 0, 1, 2 or 3");
    // The first gain leaves room for the resampler's overshoot, the second for the dither.
    Arguments effects = {"gain", "-6", "rate", "48000", "gain", "-n", "-0.1"};
    append(effects, dither->second);
    run_sox({.inputs = {values[1]}, .output = values[2], .effects = effects});
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) { return tools::run_tool(argc, argv, tools::ssrc); }
