// DGPulldown: makes an MPEG-2 video stream play at a higher frame rate by repeating fields.
#include <fstream>

#include "standins/tools/pulldown.h"
#include "standins/tools/tool.h"

namespace tools {
namespace {

void dg_pulldown(const Arguments& arguments) {
    const Arguments values = require_form(arguments, "INPUT -srcfps RATE -destfps RATE -o OUTPUT");
    const Pulldown pulldown = plan_pulldown(values[1], values[2]);
    const auto input = input_path(values[0]), output = output_path(values[3]);
    produce(output, {&input, 1}, [&] {
        std::ifstream source(input, std::ios::binary);
        if (!source) throw Failure("the input can't be opened");
        std::ofstream result(output, std::ios::binary);
        apply_pulldown(pulldown, source, result);
        result.close();
        if (!result) throw Failure("the file can't be written");
    });
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) { return tools::run_tool(argc, argv, tools::dg_pulldown); }
