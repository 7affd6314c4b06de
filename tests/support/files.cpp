/*
 * Gives tests scratch folders that live as long as their TempFolder object, and plain ways to list
 * and read files.
 */
#include "tests/support/files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/text_file.h"

namespace fs = std::filesystem;

namespace test {

TempFolder::TempFolder() {
    std::string name = fs::temp_directory_path() / "movra-test-XXXXXX";
    // mkdtemp replaces the six X in place, so the name is final only after this call.
    if (!mkdtemp(name.data())) throw std::runtime_error("can't create " + name);
    path_ = name;
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports trouble instead of throwing, which a destructor must
    // not do.
    std::error_code error;
    fs::remove_all(path_, error);
}

fs::path TempFolder::write(std::string_view name, std::string_view content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
    return path_ / name;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

std::string read_file(const fs::path& file) { return platform::read_text(file).value_or(""); }

}  // namespace test
