// pskill: ends the running batch of the Zorbel that started it, with the batch's children and nothing else.
#include <cstdlib>

#include "platform/process.h"
#include "platform/text.h"
#include "standins/tools/tool.h"

namespace tools {
namespace {

void pskill(const Arguments& arguments) {
    if (!arguments.empty()) throw Failure("takes no arguments");
    const char* variable = std::getenv(platform::batch_group_variable);
    const auto group = platform::parse_number<int>(variable ? variable : "");
    if (!group || !platform::end_process_group(*group)) throw Failure("no batch is running");
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) { return tools::run_tool(argc, argv, tools::pskill); }
