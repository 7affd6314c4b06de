/*
 * Builds a batch line from a pattern, whose own characters are kept, and from texts that are
 * escaped for the command interpreter. fill_line follows whether the pattern has quotes open and
 * tells escaped so, because a caret escapes only outside quotes.
 */
#include "frontend/batch_text.h"

#include <algorithm>
#include <stdexcept>

namespace zorbel {
namespace {

constexpr std::string_view operators = "^&|<>";
constexpr std::string_view loop_letters = "ax";

void refuse_if_holds(std::string_view text, std::string_view characters, const std::string& what) {
    if (text.find_first_of(characters) != text.npos) {
        throw std::runtime_error(what + " cannot be used here:\n" + std::string(text));
    }
}

// The text leaves the line as quoted or unquoted as it found it.
std::string escaped(std::string_view text, bool quoted) {
    refuse_if_holds(text, "\r\n", "A text with a line break");
    if (quoted) refuse_quotes(text);
    // A last quote without a partner gets a caret, or it would quote the rest of the line. Outside
    // quotes, 5" a&b becomes 5^" a^&b.
    const size_t unpaired_quote = std::ranges::count(text, '"') % 2 ? text.rfind('"') : text.npos;
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == unpaired_quote || (!quoted && operators.find(c) != operators.npos)) {
            result += '^';
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '%' && text.substr(i + 1, 1).find_first_of(loop_letters) == text.npos) {
            result += '%';  // before a loop's letter it stays single, or it would become the loop's variable
        }
        result += c;
    }
    return result;
}

}  // namespace

std::string fill_line(std::string_view pattern, const Texts& texts) {
    std::string line;
    bool quoted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const size_t end = pattern.find('}', i);
            // at() throws for a name that has no text. The text goes straight to the result and
            // isn't scanned again, so braces that the user typed stay as they are.
            line += escaped(texts.at(pattern.substr(i + 1, end - i - 1)), quoted);
            i = end;
        } else {
            if (pattern[i] == '"') quoted = !quoted;
            line += pattern[i];
        }
    }
    return line;
}

void refuse_quotes(std::string_view name) { refuse_if_holds(name, "\"", "A name with a double quote"); }

std::string quoted_path(std::string_view path) {
    refuse_quotes(path);
    return '"' + std::string(path) + '"';
}

}  // namespace zorbel
