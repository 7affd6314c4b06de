// Text files. They are written with CR LF, and read with CR LF or LF.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The lines without their endings and without a byte-order mark.
std::vector<std::string> split_lines(std::string_view text);

// The bytes or the lines of a file; nothing when it can't be read.
std::optional<std::string> read_text(const std::filesystem::path& file);
std::optional<std::vector<std::string>> read_lines(const std::filesystem::path& file);

// A settings file is text that a person or a program wrote: even a zone, chapter or pan-scan line of some 20 bytes for
// every frame of a three-hour film at 30 frames a second stays below 7 MB. A larger file is no settings file (a video
// named by mistake, say), and reading it would only cost memory.
inline constexpr std::uintmax_t largest_settings_file = 16 << 20;

// The lines of a settings file. Nothing when it can't be opened or is no regular file: a pipe or a device is not
// waited for, nor read without end.
struct SettingsLines {
    std::optional<std::vector<std::string>> lines;
    bool too_large = false;  // above largest_settings_file; then there are no lines
};
SettingsLines read_settings_lines(const std::filesystem::path& file);

// Whether a line appended to the file would reach it, found without leaving one there: a regular file takes the
// line ending, which is cut off again, and a device or a pipe is asked to take nothing.
bool takes_lines(const std::filesystem::path& file);

// A file written line by line. Each line reaches the system at once, so that a log can be followed.
class TextFile {
public:
    enum class Mode { replace, append };

    bool open(const std::filesystem::path& file, Mode mode);
    bool is_open() const { return stream_.is_open(); }

    // False when this line or an earlier one was lost. A file that was never opened skips the line and succeeds.
    bool write_line(std::string_view line);

    // Whether every line so far was written.
    bool good() const { return stream_.good(); }

private:
    std::ofstream stream_;
};

}  // namespace platform
