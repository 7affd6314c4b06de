/*
 * Turns script lines into one flat list of tokens. The loop in tokenize trims the rest of a line,
 * lets read_token choose a reader by the first characters, and then drops as many characters as
 * the token's text has. So a reader must return its text exactly as written, and never empty.
 * Errors thrown by the readers get the file and line added in tokenize.
 */
#include "standins/frameserver/tokens.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text.h"
#include "standins/frameserver/script.h"

namespace frameserver {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// A minus right before a digit belongs to the number, so "a-1" gives the name a and the number -1,
// with no sign between them.
bool starts_with_number(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    if (text.starts_with('.')) text.remove_prefix(1);
    return !text.empty() && is_digit(text[0]);
}

Token read_name(std::string_view text, int line) {
    const std::string name(text.begin(),
                           std::ranges::find_if_not(text, [](char c) { return is_letter(c) || is_digit(c); }));
    // The two truth values are known in any case, while the token keeps the spelling of the
    // script.
    const std::string word = platform::lower_case(name);
    if (word == "true" || word == "false") return {Token::Kind::literal, line, name, {word == "true"}};
    return {Token::Kind::name, line, name};
}

template <class Number>
Token number_token(const std::string& text, int line) {
    const auto number = platform::parse_number<Number>(text);
    if (!number) throw std::runtime_error("bad number " + text);
    return {Token::Kind::literal, line, text, {*number}};
}

Token read_number(std::string_view text, int line) {
    // The search begins at 1 because a leading minus is no digit. "1.2.3" is taken whole, not
    // split into two numbers.
    const std::string number(text.substr(0, text.find_first_not_of("0123456789.", 1)));
    // The point decides the type: 25 becomes an int, 25.0 a double.
    return number.find('.') == number.npos ? number_token<int>(number, line) : number_token<double>(number, line);
}

// A text has no escapes: a backslash in it belongs to a path.
Token read_text(std::string_view text, int line) {
    // Only the rest of this line is searched, so a text can't run on into the next one.
    const size_t close = text.find('"', 1);
    if (close == text.npos) throw std::runtime_error("a closing quote is missing");
    return {
        Token::Kind::literal, line, std::string(text.substr(0, close + 1)), {std::string(text.substr(1, close - 1))}};
}

Token read_token(std::string_view text, int line) {
    if (is_letter(text[0])) return read_name(text, line);
    if (starts_with_number(text)) return read_number(text, line);
    if (text[0] == '"') return read_text(text, line);
    // Such characters can still stand inside quotes or behind a #, which are consumed without
    // coming here.
    if (text[0] < ' ' || text[0] > '~') throw std::runtime_error("a character that has no place in a script");
    return {Token::Kind::sign, line, std::string(1, text[0])};
}

}  // namespace

std::vector<Token> tokenize(const std::vector<std::string>& lines, const std::filesystem::path& file) {
    std::vector<Token> tokens;
    int line = 0;
    for (std::string_view text : lines) {
        ++line;
        try {
            // The # is tested only where a token would begin, so one inside a quoted text starts
            // no comment.
            while (!(text = platform::trimmed(text)).empty() && text[0] != '#') {
                tokens.push_back(read_token(text, line));
                text.remove_prefix(tokens.back().text.size());
            }
        } catch (const std::runtime_error& error) {
            throw script_error(std::string("syntax error: ") + error.what(), file, line);
        }
        // The backslash may have a comment behind it, as that left no token. On the last line
        // there is nothing to join, and it stays as a sign.
        if (!tokens.empty() && tokens.back().is('\\') && line < std::ssize(lines)) {
            tokens.pop_back();
        } else {
            tokens.push_back({Token::Kind::line_end, line});
        }
    }
    return tokens;
}

}  // namespace frameserver
