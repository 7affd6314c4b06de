// soxmix: mixes the left and the right channel of the upmix into its centre.
#include "standins/tools/sox_command.h"

namespace tools {
namespace {

void soxmix(const Arguments& arguments) {
    const Arguments files = require_form(arguments, "-V LEFT RIGHT -r 48000 -c1 OUTPUT");
    run_sox({.options = {"--combine", "mix"},
             .inputs = {files[0], files[1]},
             .output = files[2],
             .effects = {"channels", "1", "rate", "48000"}});
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) { return tools::run_tool(argc, argv, tools::soxmix); }
