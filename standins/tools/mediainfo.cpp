// MediaInfo: reports on the files of a folder.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <iostream>

#include "standins/tools/tool.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

Arguments files_below(const fs::path& path) {
    if (!fs::is_directory(path)) return {path};
    Arguments files;
    for (const auto& entry : fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied)) {
        if (std::error_code error; entry.is_regular_file(error)) files.push_back(entry.path());
    }
    std::ranges::sort(files);
    return files;
}

// mediainfo loses a name that its locale can't decode, and in a folder with such a name it runs until memory is full.
// So it gets files only, and the locale in which the window reads its report.
void media_info(const Arguments& arguments) {
    setenv("LC_ALL", "C.UTF-8", true);
    std::setlocale(LC_CTYPE, "");
    Arguments files;
    for (const std::string& file : files_below(input_path(require_form(arguments, "FOLDER")[0]))) {
        if (std::mbstowcs(nullptr, file.c_str(), 0) == static_cast<size_t>(-1)) {
            std::cerr << "MediaInfo: skipped " + file + ": its name is not UTF-8\n";
        } else {
            files.push_back(file);
        }
    }
    if (files.empty()) throw Failure("there is no file to report on");
    run_program("mediainfo", files);
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) { return tools::run_tool(argc, argv, tools::media_info); }
