/*
 * Turns Windows-style names into paths of this system and answers questions about files before
 * they are opened. The lookups build on find_in_any_case(), which find_program() may call a second
 * time without the extension. named_in() translates a name itself, while the other lookups expect
 * a path that native_path() has already been through.
 */
#include "platform/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/text.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::string_view default_tools_directory = "c:/program files/zorbel";

bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

fs::path native_path(std::string_view path) {
    std::string native;
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c != '/' || !native.ends_with('/')) native += c;
    }
    const size_t length = default_tools_directory.size();
    // The slash test keeps longer names apart: "c:/Program Files/Zorbel/x" moves to the program's
    // folder, "c:/program files/zorbel2/x" does not.
    if (equal_in_any_case(native.substr(0, length), default_tools_directory) &&
        (native.size() == length || native[length] == '/')) {
        native.replace(0, length, program_folder().string());
    }
    return native;
}

const fs::path& program_folder() {
    static const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    return folder;
}

fs::path config_folder() {
    if (const char* folder = std::getenv("XDG_CONFIG_HOME"); folder && *folder) return folder;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".config";
}

std::optional<fs::path> find_in_any_case(const fs::path& file) {
    if (is_file(file)) return file;
    std::error_code error;
    // A folder that can't be opened gives an empty loop through `error`, and a bare name is looked
    // for in the current folder.
    for (const auto& entry : fs::directory_iterator(file.has_parent_path() ? file.parent_path() : ".", error)) {
        if (equal_in_any_case(entry.path().filename().string(), file.filename().string()) && is_file(entry.path())) {
            return entry.path();
        }
    }
    return std::nullopt;
}

fs::path named_in(const fs::path& document, std::string_view name) {
    // An absolute name replaces the document's folder here, as operator/ does with an absolute
    // right side.
    const fs::path file = document.parent_path() / native_path(name);
    return find_in_any_case(file).value_or(file);
}

std::optional<fs::path> find_program(const fs::path& program) {
    if (auto found = find_in_any_case(program)) return found;
    if (!equal_in_any_case(program.extension().string(), ".exe")) return std::nullopt;
    return find_in_any_case(fs::path(program).replace_extension());
}

PipeWait::PipeWait(const fs::path& file, const std::function<bool()>& stopped) {
    constexpr auto nap = std::chrono::milliseconds(50);
    std::error_code error;
    if (!fs::is_fifo(fs::status(file, error))) return;
    // Without a reader, a non-blocking open for writing fails with ENXIO, the one error that is
    // tried again; another error ends the loop and leaves ready_ false.
    while ((descriptor_ = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO && !stopped())
        std::this_thread::sleep_for(nap);
    ready_ = descriptor_ >= 0;
}

PipeWait::~PipeWait() {
    if (descriptor_ >= 0) close(descriptor_);
}

bool is_writable_folder(const fs::path& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

bool is_writable_file(const fs::path& file) { return access(file.c_str(), W_OK) == 0; }

bool is_being_read(const fs::path& file) {
    if (!is_file(file)) return false;
    std::error_code error;
    for (const fs::path& link : fs::directory_iterator("/proc/self/fd", error)) {
        const int flags = fcntl(std::stoi(link.filename()), F_GETFL);
        // O_RDONLY is zero on Linux, so it shows only after masking with O_ACCMODE; the -1 of a
        // failed fcntl() leaves another value there.
        if ((flags & O_ACCMODE) == O_RDONLY && fs::equivalent(link, file, error)) return true;
    }
    return false;
}

}  // namespace platform
