// MediaInfo: reports on the files of a folder.
#include "standins/tools/tool.h"

namespace tools {
namespace {

void media_info(const Arguments& arguments) {
    run_program("mediainfo", {input_path(require_form(arguments, "FOLDER")[0])});
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) { return tools::run_tool(argc, argv, tools::media_info); }
