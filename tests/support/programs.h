// Runs a program as a user at a console would.
#pragma once

#include <string>

#include "platform/process.h"
#include "tests/support/files.h"

namespace test {

struct Outcome {
    int exit_code;
    std::string output;  // standard output and standard error
};

inline Outcome run_program(const std::filesystem::path& program, std::vector<std::string> arguments,
                           const std::filesystem::path& directory) {
    const TempFolder folder;
    arguments.insert(arguments.begin(), {"-c", R"("$@" >"$0" 2>&1)", folder / "output", program});
    const int exit_code = platform::run_process({"sh", arguments, directory});
    return {exit_code, read_file(folder / "output")};
}

}  // namespace test
