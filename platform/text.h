// Small services on 8-bit texts. Case means the ASCII letters only, whatever the locale.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string lower_case(std::string_view text);
bool equal_in_any_case(std::string_view a, std::string_view b);

// The text without the blanks and tabs at both of its ends.
std::string_view trimmed(std::string_view text);

// Nothing unless the whole text is a decimal number within the range of the type.
template <class Number>
std::optional<Number> parse_number(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

}  // namespace platform
