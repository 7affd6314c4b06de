/*
 * Sends messages to the display, the log and an error stream, with one mutex over the log and the
 * error stream. The mutex isn't recursive, so methods that go through log() must call it without
 * holding the lock.
 */
#include "encoder/base/reporter.h"

#include <algorithm>

#include "encoder/base/fields.h"
#include "platform/text.h"

namespace movra {

bool Reporter::open_log(const std::filesystem::path& file) {
    const std::scoped_lock lock(mutex_);
    return log_.open(file, platform::TextFile::Mode::append);
}

void Reporter::log(std::string_view line) {
    const std::scoped_lock lock(mutex_);
    log_.write_line(line);
}

void Reporter::log_box(std::string_view title) {
    const std::string indent(14, ' ');
    const std::string dashes = indent + std::string(title.size(), '-');
    // Each line takes the lock by itself, so another thread's line can land inside the box.
    for (const std::string& line : {std::string(), dashes, indent + std::string(title), dashes, std::string()})
        log(line);
}

void Reporter::log_value(std::string_view label, std::string_view value) { log(labelled(label, 33, value)); }

bool Reporter::log_is_good() {
    const std::scoped_lock lock(mutex_);
    return log_.good();
}

void Reporter::complain(std::string_view text) {
    std::string line = "Movra: " + std::string(platform::trimmed(text));
    // Each character is replaced singly, so "\r\n" inside the text leaves two spaces.
    std::ranges::replace_if(
        line, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    const std::scoped_lock lock(mutex_);
    errors_ << line + '\n' << std::flush;
}

void Reporter::warn(const std::string& text) {
    const std::string line = " WARNING, " + text;
    display.set_text(Control::info_line, line);
    // The leading space of line separates the stars from the word: " *** WARNING, ...".
    log(" ***" + line);
    complain(line);
}

}  // namespace movra
