// Paths keep their Windows form in settings, scripts and batch lines. They are translated here, where they are opened.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace platform {

// A backslash is a separator, doubled separators count once, and the default tools directory is the program's folder.
std::filesystem::path native_path(std::string_view path);

// The folder of the running program.
const std::filesystem::path& program_folder();

// Where settings files with a bare name live: $XDG_CONFIG_HOME, or ~/.config.
std::filesystem::path config_folder();

// The existing file whose name is that of `file` in any case; the exact name wins.
std::optional<std::filesystem::path> find_in_any_case(const std::filesystem::path& file);

// The file that a script or a project means by `name`: in any case, and from that document's folder.
std::filesystem::path named_in(const std::filesystem::path& document, std::string_view name);

// The file that runs for `program`: "name.exe" is "name.exe" or "name", both in any case.
std::optional<std::filesystem::path> find_program(const std::filesystem::path& program);

// A pipe opened for writing waits for its reader. This waits for as long as `stopped` gives false, and then holds the
// pipe open, so that it opens again at once and its reader sees no end in between. Any other file is ready at once.
class PipeWait {
public:
    PipeWait(const std::filesystem::path& file, const std::function<bool()>& stopped);
    PipeWait(const PipeWait&) = delete;
    PipeWait& operator=(const PipeWait&) = delete;
    ~PipeWait();

    bool ready() const { return ready_; }

    // The pipe's end, without blocking, for the caller to keep; -1 for any other file.
    int take_descriptor() { return std::exchange(descriptor_, -1); }

private:
    int descriptor_ = -1;
    bool ready_ = true;
};

bool is_writable_folder(const std::filesystem::path& folder);
bool is_writable_file(const std::filesystem::path& file);

// Whether this process, or a library in it, holds the regular file open for reading only.
bool is_being_read(const std::filesystem::path& file);

}  // namespace platform
