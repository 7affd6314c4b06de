// Programs under test, and those that make and read their files.
#pragma once

#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/files.h"

namespace test {

// The words of a line, split at the blanks outside double quotes.
std::vector<std::string> words_of(const std::string& line);

struct Outcome {
    int exit_code;       // or 128 plus the signal that ended the program
    std::string output;  // standard output and standard error
};

class Process {
public:
    explicit Process(platform::Launch launch);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Kills a process that nobody waited for.
    ~Process();

    void send(int signal) const;
    Outcome wait();

private:
    TempFolder captured_;
    int id_ = 0;
};

// Runs a program to its end with these very arguments.
Outcome run_program(const std::filesystem::path& program, std::vector<std::string> arguments,
                    const std::filesystem::path& directory = ".");

// Converts a file, or a source of ffmpeg's own, with the options for reading and for writing. A failure is an
// exception.
void run_ffmpeg(const std::string& reading, const std::string& input, const std::string& writing,
                const std::filesystem::path& output);

}  // namespace test
