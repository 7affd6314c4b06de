// pskill: ends the running batch of the Zorbel that started it, with the batch's children and nothing else.
#include <cstdlib>

#include "platform/process.h"
#include "standins/tools/tool.h"

namespace tools {
namespace {

void pskill(const Arguments& arguments) {
    if (!arguments.empty()) throw Failure("takes no arguments");
    const char* group = std::getenv(platform::batch_group_variable);
    if (!group || !platform::end_process_group(std::atoi(group))) throw Failure("no batch is running");
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) { return tools::run_tool(argc, argv, tools::pskill); }
