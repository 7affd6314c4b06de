/*
 * Cuts arguments or lines into words and numbers. Arguments are handed out whole, whereas a line
 * is held in rest_ and consumed from the front until next_line replaces it. The views returned
 * point into the caller's strings, which must outlive them.
 */
#include "encoder/app/values.h"

#include <cmath>
#include <utility>

#include "platform/text.h"

namespace movra {
namespace {

constexpr std::string_view separators = " \t,";

std::string_view from_first_word(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(separators), text.size()));
}

double number_of(std::string_view word) {
    if (word.starts_with('+')) word.remove_prefix(1);
    const auto value = platform::parse_number<double>(word);
    // An infinity would otherwise pass as a whole number and be clamped to a bound.
    if (!value || !std::isfinite(*value)) throw Unreadable{};
    return *value;
}

}  // namespace

int integer_of(std::string_view word, int low, int high) {
    const double value = number_of(word);
    if (value != std::trunc(value)) throw Unreadable{};
    // Clamped as a double, since casting an out-of-range value to int is undefined. "3.0" is
    // accepted as 3.
    return static_cast<int>(std::clamp<double>(value, low, high));
}

float real_of(std::string_view word, float low, float high) {
    return static_cast<float>(std::clamp<double>(number_of(word), low, high));
}

Values Values::of_lines(std::span<const std::string> lines) {
    Values values(lines, false);
    values.rest_ = values.next_item();
    return values;
}

std::string_view Values::word() {
    if (from_command_line_) return next_item();
    rest_ = from_first_word(rest_);
    const std::string_view word = rest_.substr(0, rest_.find_first_of(separators));
    if (word.empty()) throw Unreadable{};
    // The separator stays in rest_, and the next call skips it.
    rest_.remove_prefix(word.size());
    return word;
}

std::string_view Values::text() {
    if (from_command_line_) return next_item();
    std::string_view text = platform::trimmed(std::exchange(rest_, {}));
    // The size test keeps a lone quote from counting as both ends.
    if (text.size() > 1 && text.starts_with('"') && text.ends_with('"')) text = text.substr(1, text.size() - 2);
    if (text.empty()) throw Unreadable{};
    return text;
}

// Looks at one character only and consumes nothing.
bool Values::number_follows() const { return from_first_word(rest_).find_first_of("+-0123456789") == 0; }

void Values::next_line() {
    do {
        rest_ = from_first_word(next_item());
    } while (rest_.empty());
}

std::string_view Values::next_item() {
    if (items_.empty()) throw Unreadable{};
    return std::exchange(items_, items_.subspan(1)).front();
}

}  // namespace movra
