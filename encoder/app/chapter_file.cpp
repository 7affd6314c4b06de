/*
 * Turns the lines of a chapter file into a set of frame numbers. Each line is trimmed and read by
 * chapter_frame, which cuts it up with take_until. Anything malformed throws Unreadable, and
 * read_chapter_lines turns that into a Failure with the line's number.
 */
#include "encoder/app/chapter_file.h"

#include <optional>

#include "encoder/app/values.h"
#include "encoder/base/numbers.h"
#include "encoder/base/status.h"
#include "platform/paths.h"
#include "platform/text_file.h"

namespace movra {
namespace {

// Cuts off the text up to the mark, which must be there, and returns it.
std::string_view take_until(std::string_view& text, char mark) {
    const size_t end = text.find(mark);
    if (end == std::string_view::npos) throw Unreadable{};
    const std::string_view head = text.substr(0, end);
    // The mark goes too: "01:02:03" cut at ':' returns "01" and leaves "02:03".
    text.remove_prefix(end + 1);
    return head;
}

int frame_at(std::string_view time, double frame_rate) {
    const int hours = integer_of(take_until(time, ':'), 0, any_count);
    const int minutes = integer_of(take_until(time, ':'), 0, any_count);
    const float seconds = real_of(time, 0, std::numeric_limits<float>::max());
    // For example, 00:01:10 at 25 frames per second is 70 * 25 = frame 1750.
    return nint((3600.0 * hours + 60.0 * minutes + seconds) * frame_rate);
}

// Nothing for an empty line and for a chapter's name.
std::optional<int> chapter_frame(std::string_view line, double frame_rate) {
    if (line.empty()) return std::nullopt;
    if (platform::lower_case(line).starts_with("chapter")) {
        // The cut also moves `line` past the '=', so that only the time is left for frame_at.
        // "CHAPTER01NAME=Intro" ends here without a frame.
        if (platform::lower_case(platform::trimmed(take_until(line, '='))).ends_with("name")) return std::nullopt;
        return frame_at(platform::trimmed(line), frame_rate);
    }
    return line.find(':') == std::string_view::npos ? integer_of(line, 0, any_count) : frame_at(line, frame_rate);
}

}  // namespace

std::set<int> read_chapter_lines(std::span<const std::string> lines, double frame_rate) {
    // Being a set, it sorts the frames and merges chapters that fall on the same one.
    std::set<int> frames;
    for (size_t i = 0; i < lines.size(); ++i) {
        try {
            if (const auto frame = chapter_frame(platform::trimmed(lines[i]), frame_rate)) frames.insert(*frame);
        } catch (const Unreadable&) {
            // Counted from 1, with empty lines and names included.
            throw Failure{StatusCode::chapter_file_unreadable, "line " + std::to_string(i + 1)};
        }
    }
    return frames;
}

std::set<int> read_chapter_file(const std::string& name, double frame_rate) {
    const platform::SettingsLines read = platform::read_settings_lines(platform::native_path(name));
    if (read.too_large) throw Failure{StatusCode::chapter_file_unreadable, name};
    if (!read.lines) throw Failure{StatusCode::chapter_file_not_opened, name};
    return read_chapter_lines(*read.lines, frame_rate);
}

}  // namespace movra
