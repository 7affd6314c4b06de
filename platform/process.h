// Other programs, started without a shell. What can't be started throws std::system_error.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Launch {
    // A path in Windows form, or a bare name to look for on the search path. A batch file runs under batchrun.
    std::string program;
    std::vector<std::string> arguments = {};
    std::filesystem::path directory = ".";
    std::vector<std::string> environment = {};  // NAME=value, in addition to the caller's
};

// Splits a command line at the blanks outside double quotes. A quoted program needs no blank behind it.
Launch parse_command_line(std::string_view command_line);

// Gives the id of the process, which the caller must wait for.
int start_process(const Launch& launch);

// Gives the exit code, or 128 plus the signal that ended the process.
int wait_for_process(int id);

inline int run_process(const Launch& launch) { return wait_for_process(start_process(launch)); }

// Starts the program on its own: its output is dropped, and it outlives the caller and the caller's group.
void start_detached(const Launch& launch);

// A running program whose standard output and standard error go into one pipe.
// It leads a process group of its own, which its children join.
class CapturedProcess {
public:
    explicit CapturedProcess(const Launch& launch);
    CapturedProcess(const CapturedProcess&) = delete;
    CapturedProcess& operator=(const CapturedProcess&) = delete;
    ~CapturedProcess() { close_pipe(); }

    int group() const { return id_; }

    // Readable while output waits. It never reports an end of data.
    int descriptor() const { return pipe_[0]; }

    // At most `limit` bytes of the output that waits; it does not block.
    std::string read(size_t limit);

    bool has_ended();

private:
    void close_pipe();

    int pipe_[2];
    int id_;
};

// The variable in which Zorbel tells its abort script the group of the running batch; empty when none runs.
inline constexpr char batch_group_variable[] = "ZORBEL_BATCH_GROUP";

// Asks every process of the group to end. False when there is no such group.
bool end_process_group(int group);

}  // namespace platform
