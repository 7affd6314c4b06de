/*
 * Reads whole files into lines and writes lines out one at a time. read_text() opens the path as
 * it comes, whereas read_settings_lines() and takes_lines() open without blocking and ask the open
 * descriptor what it is, so that the check and the access concern the same file. Both readers of
 * lines end in split_lines().
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace platform {

std::vector<std::string> split_lines(std::string_view text) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::string_view line = text.substr(0, text.find('\n'));
        // The last line may lack its line feed, so the step is held to what is left: "a\n\nb"
        // gives "a", "" and "b", and "a\n" gives one line.
        text.remove_prefix(std::min(line.size() + 1, text.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

std::optional<std::string> read_text(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::string text;
    for (std::array<char, 4096> chunk; stream;) {
        stream.read(chunk.data(), chunk.size());
        text.append(chunk.data(), stream.gcount());
    }
    // Reaching the end is the one good way out of the loop; a failed open or read stops it without
    // eof.
    if (!stream.eof()) return std::nullopt;
    return text;
}

std::optional<std::vector<std::string>> read_lines(const std::filesystem::path& file) {
    const auto text = read_text(file);
    if (!text) return std::nullopt;
    return split_lines(*text);
}

SettingsLines read_settings_lines(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return {};
    SettingsLines read;
    struct stat status;
    const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (regular && static_cast<std::uintmax_t>(status.st_size) > largest_settings_file) {
        read.too_large = true;
    } else if (regular) {
        std::string text(status.st_size, '\0');
        size_t size = 0;
        while (size < text.size()) {
            const ssize_t got = ::read(descriptor, text.data() + size, text.size() - size);
            if (got <= 0) break;
            size += got;
        }
        // A file that shrank or failed during the read leaves `lines` without a value, not with a
        // part.
        if (size == text.size()) read.lines = split_lines(text);
    }
    close(descriptor);
    return read;
}

bool takes_lines(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status;
    bool takes = fstat(descriptor, &status) == 0;
    if (takes && S_ISREG(status.st_mode)) {
        takes = write(descriptor, "\r\n", 2) == 2;
        // Cut back first and combined afterwards, so that a partly written line ending goes too.
        takes = ftruncate(descriptor, status.st_size) == 0 && takes;
    } else if (takes) {
        takes = write(descriptor, "", 0) == 0;
    }
    close(descriptor);
    return takes;
}

bool TextFile::open(const std::filesystem::path& file, Mode mode) {
    stream_.open(file, std::ios::binary | (mode == Mode::append ? std::ios::app : std::ios::trunc));
    return is_open();
}

bool TextFile::write_line(std::string_view line) {
    // The flush brings a write error out now, and the stream keeps it for later calls.
    if (is_open()) stream_ << line << "\r\n" << std::flush;
    return good();
}

}  // namespace platform
