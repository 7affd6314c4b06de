// A program under test, started as a user would start it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace test {

// The words of a line, split at blanks.
std::vector<std::string> words_of(const std::string& line);

struct Outcome {
    int exit_code;
    std::string output;  // standard output and standard error
};

// Runs a program to its end with these very arguments.
Outcome run_program(const std::filesystem::path& program, std::vector<std::string> arguments,
                    const std::filesystem::path& directory);

class Process {
public:
    struct Result {
        int exit_code;  // 128 plus the signal that ended it
        std::string errors;
    };

    // The shell runs `command` in `folder`, with the tools directory first on its search path.
    // To receive signals itself, the program is started with "exec".
    Process(const std::string& command, const std::filesystem::path& folder);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Kills a process that nobody waited for.
    ~Process();

    void send(int signal) const;
    Result wait();

private:
    TempFolder captured_;
    int id_ = 0;
};

}  // namespace test
