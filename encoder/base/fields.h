// Numbers and times in the fixed-width fields of the logs and the dialog. A value too wide shows as asterisks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace movra {

// Right-aligned in `width` columns.
std::string text_field(std::string_view text, int width);
std::string integer_field(int64_t value, int width);
std::string fixed_field(double value, int width, int decimals);

// The same without the leading blanks.
std::string integer_text(int64_t value, int width = 8);
std::string fixed_text(double value, int width, int decimals);
std::string left_adjusted(std::string_view field);

// A label padded to `width` columns, directly followed by its value.
std::string labelled(std::string_view label, int width, std::string_view value);

// Eight columns: 83 seconds give " 0:01:23".
std::string format_hms(int seconds);

}  // namespace movra
