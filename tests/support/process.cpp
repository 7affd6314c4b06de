/*
 * Starts programs through a shell that sends their output to a file in a temporary folder, and
 * reads that file once they have ended. run_program and run_ffmpeg are built on Process.
 */
#include "tests/support/process.h"

#include <csignal>
#include <stdexcept>
#include <utility>

namespace test {

std::vector<std::string> words_of(const std::string& line) {
    return platform::parse_command_line("program " + line).arguments;
}

// The shell only redirects. It then becomes the program, so that signals reach it.
Process::Process(platform::Launch launch) {
    // After "-c" and the script, the next word becomes $0, here the output file, and "$@" starts
    // with the real program.
    launch.arguments.insert(launch.arguments.begin(), {"-c", R"(exec "$@" >"$0" 2>&1)", captured_ / "output",
                                                       std::exchange(launch.program, "sh")});
    id_ = platform::start_process(launch);
}

Process::~Process() {
    if (id_ == 0) return;
    send(SIGKILL);
    wait();
}

void Process::send(int signal) const {
    // An id of 0 would make kill signal the caller's whole process group.
    if (id_ != 0) kill(id_, signal);
}

Outcome Process::wait() {
    // Clearing the id keeps the destructor from killing a process that has already been reaped.
    // Call this once.
    const int exit_code = platform::wait_for_process(std::exchange(id_, 0));
    return {exit_code, read_file(captured_ / "output")};
}

Outcome run_program(const std::filesystem::path& program, std::vector<std::string> arguments,
                    const std::filesystem::path& directory) {
    return Process({program, std::move(arguments), directory}).wait();
}

void run_ffmpeg(const std::string& reading, const std::string& input, const std::string& writing,
                const std::filesystem::path& output) {
    std::vector<std::string> arguments = words_of("-nostdin -v error -y " + reading + " -i");
    // Added whole, so that blanks in a name don't split it.
    arguments.push_back(input);
    for (const std::string& word : words_of(writing)) arguments.push_back(word);
    arguments.push_back(output);
    const Outcome outcome = run_program("ffmpeg", arguments);
    if (outcome.exit_code != 0) throw std::runtime_error("ffmpeg failed on " + input + ":\n" + outcome.output);
}

}  // namespace test
