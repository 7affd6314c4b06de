/*
 * Starts programs with posix_spawnp() and waits for them. Each start goes through spawn(), which
 * takes its arguments from words_of() and its environment from environment_of(); the callers
 * differ in where the output goes and in the flags for a new session or group. A CapturedProcess
 * keeps both ends of its pipe until it is destroyed, so read() and has_ended() must be asked
 * separately: an empty pipe does not mean that the program is gone.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <system_error>
#include <thread>

#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Both are negative, so that neither can be mistaken for a descriptor in spawn()'s `output`.
constexpr int inherited_output = -1;
constexpr int dropped_output = -2;

[[noreturn]] void fail(int code) { throw std::system_error(code, std::generic_category()); }

// The program's path is made absolute, since the child starts in a folder of its own.
std::vector<std::string> words_of(const Launch& launch) {
    std::vector<std::string> words = launch.arguments;
    const fs::path program = native_path(launch.program);
    const bool batch = equal_in_any_case(program.extension().string(), ".bat");
    // A bare name is left to posix_spawnp() and its search path; a bare batch name is looked for
    // in the current folder instead.
    if (!program.has_parent_path() && !batch) {
        words.insert(words.begin(), program);
        return words;
    }
    const auto file = find_program(program);
    if (!file) fail(ENOENT);
    words.insert(words.begin(), fs::absolute(*file));
    if (batch) words.insert(words.begin(), program_folder() / "batchrun");
    return words;
}

std::vector<std::string> environment_of(const Launch& launch) {
    std::vector<std::string> environment = launch.environment;
    for (char** entry = environ; *entry; ++entry) {
        // The name keeps its equals sign, so that a given "PATH=/x" replaces "PATH=/bin" but not
        // "PATHS=1".
        const std::string_view inherited = *entry, name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : launch.environment) replaced |= given.starts_with(name);
        if (!replaced) environment.emplace_back(inherited);
    }
    return environment;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

pid_t spawn(const Launch& launch, int output, short flags) {
    std::vector<std::string> words = words_of(launch), environment = environment_of(launch);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
    if (output != inherited_output) {
        // Opened for both directions, since with dropped_output the two output streams become
        // copies of it. The actions run in the order they are added, so this must precede the dup2
        // calls.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDWR, 0);
        for (int stream : {STDOUT_FILENO, STDERR_FILENO}) {
            posix_spawn_file_actions_adddup2(&actions, output == dropped_output ? STDIN_FILENO : output, stream);
        }
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, flags);

    pid_t id;
    const int error = posix_spawnp(&id, words[0].c_str(), &actions, &attributes, pointers_to(words).data(),
                                   pointers_to(environment).data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error) fail(error);
    return id;
}

}  // namespace

Launch parse_command_line(std::string_view command_line) {
    std::vector<std::string> words;
    bool quoted = false, in_word = false;
    for (char c : command_line) {
        if (c == ' ' && !quoted) {
            in_word = false;
            continue;
        }
        if (!in_word) words.emplace_back();
        if (c == '"') {
            quoted = !quoted;
        } else {
            words.back() += c;
        }
        // A closing quote ends only the first word: `"a b"c d` gives "a b", "c" and "d", while a
        // later `x"y z"` stays one word, "xy z".
        in_word = c != '"' || quoted || words.size() > 1;
    }
    if (words.empty()) return {};
    return {.program = words.front(), .arguments = {words.begin() + 1, words.end()}};
}

int start_process(const Launch& launch) { return spawn(launch, inherited_output, 0); }

int wait_for_process(int id) {
    int status;
    if (TEMP_FAILURE_RETRY(waitpid(id, &status, 0)) < 0) fail(errno);
    // A program ended by SIGTERM, number 15, gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void start_detached(const Launch& launch) {
    const pid_t id = spawn(launch, dropped_output, POSIX_SPAWN_SETSID);
    std::thread([id] { waitpid(id, nullptr, 0); }).detach();  // so that no zombie stays
}

CapturedProcess::CapturedProcess(const Launch& launch) {
    if (pipe2(pipe_, O_CLOEXEC) != 0) fail(errno);
    // Only the reading end: the program's writes still block while the pipe is full.
    fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
    try {
        // The destructor doesn't run when the constructor throws, hence the catch. With no group
        // set in the attributes, the new group's id is the process id, which group() relies on.
        id_ = spawn(launch, pipe_[1], POSIX_SPAWN_SETPGROUP);
    } catch (...) {
        close_pipe();
        throw;
    }
}

std::string CapturedProcess::read(size_t limit) {
    std::string chunk(limit, '\0');
    const ssize_t count = ::read(pipe_[0], chunk.data(), limit);
    if (count < 0 && errno != EAGAIN) fail(errno);
    chunk.resize(count < 0 ? 0 : count);
    return chunk;
}

// waitpid() gives 0 while the program runs, its id once, and then -1 as nothing is left to wait
// for, so the answer stays true.
bool CapturedProcess::has_ended() { return waitpid(id_, nullptr, WNOHANG) != 0; }

void CapturedProcess::close_pipe() {
    for (int end : pipe_) close(end);
}

// To kill(), the groups 0 and 1 would mean the caller's own group and every process.
bool end_process_group(int group) { return group > 1 && kill(-group, SIGTERM) == 0; }

}  // namespace platform
