// The three ways to the user: the display, the log, and standard error, which is all that a batch keeps.
#pragma once

#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "encoder/base/display.h"
#include "platform/text_file.h"

namespace movra {

// Usable from every thread.
class Reporter {
public:
    explicit Reporter(Display& shown_on, std::ostream& errors = std::cerr) : display(shown_on), errors_(errors) {}

    // Appends to the file. Without it every log line is skipped.
    bool open_log(const std::filesystem::path& file);

    void log(std::string_view line = {});

    // An empty line, the title framed by dashes, an empty line.
    void log_box(std::string_view title);

    // A label padded to 33 columns, and its value.
    void log_value(std::string_view label, std::string_view value);
    // Whether every log line so far was written.
    bool log_is_good();

    // An error or a warning, as one line on standard error.
    void complain(std::string_view text);
    // In the info line, in the log and on standard error.
    void warn(const std::string& text);

    Display& display;

private:
    std::mutex mutex_;
    platform::TextFile log_;
    std::ostream& errors_;
};

}  // namespace movra
