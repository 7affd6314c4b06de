/*
 * Formats values by padding on the left to a fixed width; the left-adjusted forms then trim that
 * result, so a value too wide still shows as asterisks there.
 */
#include "encoder/base/fields.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

namespace movra {

std::string text_field(std::string_view text, int width) {
    if (std::ssize(text) > width) return std::string(width, '*');
    return std::string(width - text.size(), ' ').append(text);
}

std::string integer_field(int64_t value, int width) { return text_field(std::to_string(value), width); }

std::string fixed_field(double value, int width, int decimals) {
    char text[64];
    // Bounded by the array: a huge double is cut to 63 characters instead of overrunning it.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text_field(text, width);
}

std::string integer_text(int64_t value, int width) { return left_adjusted(integer_field(value, width)); }

std::string fixed_text(double value, int width, int decimals) {
    return left_adjusted(fixed_field(value, width, decimals));
}

std::string left_adjusted(std::string_view field) { return std::string(platform::trimmed(field)); }

std::string labelled(std::string_view label, int width, std::string_view value) {
    std::string line(label);
    // The larger size keeps a label longer than the width from being cut.
    line.resize(std::max<size_t>(width, line.size()), ' ');
    return line.append(value);
}

std::string format_hms(int seconds) {
    char rest[16];
    std::snprintf(rest, sizeof rest, ":%02d:%02d", seconds % 3600 / 60, seconds % 60);
    // From 100 hours on, the hours no longer fit: 360,000 seconds give "**:00:00".
    return integer_field(seconds / 3600, 2) + rest;
}

}  // namespace movra
