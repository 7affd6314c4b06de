/*
 * Reads an ini file into a list of lines when the object is made, and answers every query from
 * that list. Reading and changing both go through find(), which locates a key or the place where
 * its section ends. set() alters only the lines in memory, so a change is lost unless save()
 * follows, which writes the whole list back.
 */
#include "frontend/window/settings_ini.h"

#include <stdexcept>

#include "frontend/window/documents.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace zorbel {
namespace {

using platform::equal_in_any_case;
using platform::trimmed;

constexpr char file_name[] = "Zorbel.ini";
// Reading cuts a value to this many bytes, while set() stores it in full.
constexpr size_t longest_value = 2047;

std::string heading_of(std::string_view section) { return '[' + std::string(section) + ']'; }

}  // namespace

SettingsIni::SettingsIni() : lines_(platform::read_lines(platform::config_folder() / file_name).value_or(Lines())) {}

SettingsIni::Place SettingsIni::find(std::string_view section, std::string_view key) const {
    Place place;
    bool inside = false;
    // The first match ends the search, so section_end is the true end of the section only when no
    // key was found.
    for (size_t i = 0; i < lines_.size() && !place.key_line; ++i) {
        const std::string_view line = trimmed(lines_[i]);
        if (line.starts_with('[')) inside = equal_in_any_case(line, heading_of(section));
        if (!inside || line.empty()) continue;
        // Blank lines don't count, so a new key lands before them: with the heading at 0, a key at
        // 1 and a blank at 2, this gives 2.
        place.section_end = i + 1;
        const size_t sign = line.find('=');
        if (sign != line.npos && equal_in_any_case(trimmed(line.substr(0, sign)), key)) place.key_line = i;
    }
    return place;
}

std::string SettingsIni::text(std::string_view section, std::string_view key, std::string_view fallback) const {
    const auto key_line = find(section, key).key_line;
    if (!key_line) return std::string(fallback);
    const std::string_view line = lines_[*key_line];
    std::string_view value = trimmed(line.substr(line.find('=') + 1));
    // One pair of quotes is dropped after the trimming, so spaces inside it survive. A single
    // quote character is no pair and stays.
    if (value.size() >= 2 && value.starts_with('"') && value.ends_with('"')) value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, longest_value));
}

int SettingsIni::integer(std::string_view section, std::string_view key, int fallback) const {
    return platform::parse_number<int>(text(section, key, "")).value_or(fallback);
}

void SettingsIni::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string line = std::string(key) + '=' + std::string(value);
    const auto [key_line, section_end] = find(section, key);
    if (key_line) {
        lines_[*key_line] = line;
    } else if (section_end) {
        lines_.insert(lines_.begin() + *section_end, line);
    } else {
        lines_.insert(lines_.end(), {heading_of(section), line});
    }
}

void SettingsIni::save() const {
    // A folder that can't be made shows itself in the write below, which reports the failure.
    std::error_code ignored;
    std::filesystem::create_directories(platform::config_folder(), ignored);
    try {
        save_text(platform::config_folder() / file_name, text_of(lines_));
    } catch (const std::runtime_error&) {
        throw std::runtime_error(std::string("Unable to write to ") + file_name);
    }
}

}  // namespace zorbel
