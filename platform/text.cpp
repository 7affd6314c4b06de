/*
 * Folds, compares and trims texts byte by byte; bytes outside A to Z pass through lower()
 * unchanged, so accented letters in UTF-8 keep their case.
 */
#include "platform/text.h"

#include <algorithm>

namespace platform {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string lower_case(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), lower);
    return result;
}

bool equal_in_any_case(std::string_view a, std::string_view b) { return std::ranges::equal(a, b, {}, lower, lower); }

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // For " ab " this is substr(1, 2 + 1 - 1), two characters.
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace platform
