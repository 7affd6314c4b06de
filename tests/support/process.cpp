#include "tests/support/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#include <sstream>
#include <utility>

#include "platform/process.h"

namespace test {

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream stream(line);
    return {std::istream_iterator<std::string>(stream), {}};
}

Outcome run_program(const std::filesystem::path& program, std::vector<std::string> arguments,
                    const std::filesystem::path& directory) {
    const TempFolder folder;
    arguments.insert(arguments.begin(), {"-c", R"("$@" >"$0" 2>&1)", folder / "output", program});
    const int exit_code = platform::run_process({"sh", arguments, directory});
    return {exit_code, read_file(folder / "output")};
}

Process::Process(const std::string& command, const std::filesystem::path& folder) {
    const std::string script = R"(cd "$1" || exit; exec 2>"$2"; PATH="$3:$PATH"; )" + command;
    const std::filesystem::path errors = captured_ / "errors";
    const char* arguments[] = {"sh",           "-c",           script.c_str(),    "sh",
                               folder.c_str(), errors.c_str(), tools_dir.c_str(), nullptr};
    if (posix_spawnp(&id_, "sh", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0) {
        throw std::runtime_error("can't start " + command);
    }
}

Process::~Process() {
    if (id_ == 0) return;
    send(SIGKILL);
    wait();
}

void Process::send(int signal) const {
    if (id_ != 0) kill(id_, signal);
}

Process::Result Process::wait() {
    int status = 0;
    waitpid(std::exchange(id_, 0), &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_file(captured_ / "errors")};
}

}  // namespace test
