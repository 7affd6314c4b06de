/*
 * Turns a line into symbols that carry a role, then cuts commands from their front. Syntax is
 * compared with bare symbols alone, so the later steps need no thought for quotes or carets.
 * parse_line takes the "@" and the head of a loop, parse_statement splits at "&", and
 * parse_command chooses by the verb. What doesn't fit ends in a SyntaxError.
 */
#include "standins/batchrun/parser.h"

#include <algorithm>
#include <span>

#include "platform/text.h"

namespace batchrun {
namespace {

enum class Role {
    bare,       // outside quotes and without a caret: the only characters that can be syntax
    literal,    // inside quotes or behind a caret
    quote,      // opens or closes quotes
    percent,    // "%%"; there are no variables, so a single percent sign is an ordinary character
    file_name,  // "%%" and the letter of the loop
};

struct Symbol {
    char character;
    Role role;
};

using Symbols = std::span<const Symbol>;

enum class Quotes { keep, drop };

constexpr std::string_view blanks = " \t";

std::vector<Symbol> symbols_of(std::string_view text) {
    // Pattern marks the place of a file name with a zero byte, so one in the text would pass for
    // such a place.
    if (text.find('\0') != text.npos) throw SyntaxError("the line holds a zero byte");
    std::vector<Symbol> symbols;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool escaped = text[i] == '^' && !quoted;
        // The index moves past the caret, which gets no symbol of its own; from here on text[i] is
        // the escaped character.
        if (escaped && ++i == text.size()) throw SyntaxError("the line ends in \"^\"");
        // This comes before the test for quotes and ignores both flags, so a "%%a" inside quotes
        // can still become the file name. The two characters leave one symbol.
        if (text.substr(i).starts_with("%%")) {
            symbols.push_back({text[++i], Role::percent});
        } else if (text[i] == '"' && !escaped) {
            quoted = !quoted;
            symbols.push_back({'"', Role::quote});
        } else {
            symbols.push_back({text[i], quoted || escaped ? Role::literal : Role::bare});
        }
    }
    return symbols;
}

std::vector<Symbol> with_file_names(Symbols body, char loop_letter) {
    std::vector<Symbol> symbols;
    for (const Symbol& symbol : body) {
        // The percent symbol turns into the place and the letter is dropped. As its role is then
        // no longer percent, "%%aa" in a loop over "a" gives the file name and a plain "a". Case
        // counts here.
        if (symbol.character == loop_letter && !symbols.empty() && symbols.back().role == Role::percent) {
            symbols.back().role = Role::file_name;
        } else {
            symbols.push_back(symbol);
        }
    }
    return symbols;
}

// Words lose their quotes, while the shown text and the text of echo keep them. Carets are gone
// from both, since symbols_of left them out.
Pattern pattern_of(Symbols symbols, Quotes quotes = Quotes::drop) {
    Pattern pattern;
    for (const auto [character, role] : symbols) {
        if (role == Role::file_name) {
            pattern.add_file_name();
        } else if (role != Role::quote || quotes == Quotes::keep) {
            pattern.add(character);
        }
    }
    return pattern;
}

bool starts_with_any(Symbols symbols, std::string_view syntax) {
    return !symbols.empty() && symbols[0].role == Role::bare && syntax.find(symbols[0].character) != syntax.npos;
}

// The routines that skip and take remove what they have read from the front of `rest`.

void skip(Symbols& rest, std::string_view syntax) {
    while (starts_with_any(rest, syntax)) rest = rest.subspan(1);
}

// Stops in front of the bare character it looks for, which the caller has to take. If there is
// none, it takes all that is left.
Symbols take_until(Symbols& rest, std::string_view syntax) {
    const Symbols start = rest;
    while (!rest.empty() && !starts_with_any(rest, syntax)) rest = rest.subspan(1);
    return start.first(start.size() - rest.size());
}

// Takes bare characters that spell `prefix` in any case.
bool take(Symbols& rest, std::string_view prefix) {
    std::string found;
    // A quoted or escaped character is left out of `found`, which makes the comparison fail:
    // "^echo" gives "cho" and so names a program. `rest` moves only on success.
    for (const Symbol& symbol : rest.first(std::min(prefix.size(), rest.size()))) {
        if (symbol.role == Role::bare) found += symbol.character;
    }
    if (!platform::equal_in_any_case(found, prefix)) return false;
    rest = rest.subspan(prefix.size());
    return true;
}

// Takes a whole word with the blanks before it.
bool take_keyword(Symbols& rest, std::string_view keyword) {
    Symbols behind = rest;
    skip(behind, blanks);
    // The word must end here, so "echoes" is no echo, while "echo>log" and "in(" are accepted. On
    // failure `rest` still has its blanks.
    if (!take(behind, keyword) || !(behind.empty() || starts_with_any(behind, " \t>("))) return false;
    rest = behind;
    return true;
}

bool take_silence(Symbols& rest) {
    skip(rest, blanks);
    return take(rest, "@");
}

std::vector<Pattern> words_of(Symbols rest, std::string_view separators = blanks) {
    std::vector<Pattern> words;
    // Separators are skipped behind a word too, so blanks at the end of the line add no empty
    // word. A pair of quotes with nothing inside does count as one.
    for (skip(rest, separators); !rest.empty(); skip(rest, separators)) {
        words.push_back(pattern_of(take_until(rest, separators)));
    }
    if (words.empty()) throw SyntaxError("a name is missing");
    return words;
}

bool holds_any(Symbols symbols, std::string_view syntax) {
    // Works on its own copy of the view, so the caller's stays where it was.
    take_until(symbols, syntax);
    return !symbols.empty();
}

// The text is all that stands before and behind the redirection, less the one blank that follows the verb.
Command parse_echo(Symbols rest) {
    // One blank parts the verb from its text; further ones belong to the text.
    if (starts_with_any(rest, blanks)) rest = rest.subspan(1);
    const Symbols before = take_until(rest, ">");
    std::vector<Symbol> text(before.begin(), before.end());
    Command command{Verb::echo};
    if (take(rest, ">")) {
        const bool append = take(rest, ">");
        skip(rest, blanks);
        const Symbols file = take_until(rest, " \t>");
        if (file.empty() || holds_any(rest, ">")) throw SyntaxError("echo takes one file behind \">\" or \">>\"");
        command.output = {pattern_of(file), append};
        // Joins the text on both sides of the file: "echo a>f b" writes "a b" to f.
        text.insert(text.end(), rest.begin(), rest.end());
    }
    command.words = {pattern_of(text, Quotes::keep)};
    return command;
}

// start [/min] ["title"] [/d"directory"] program arguments
Command parse_start(Symbols rest) {
    Command command{Verb::start};
    take_keyword(rest, "/min");
    skip(rest, blanks);
    // A quoted first word is taken as the title and dropped, so a quoted program needs a title
    // before it. Blanks inside the quotes are literal and don't end it; a bare slash does, so that
    // "/d" may follow at once.
    if (!rest.empty() && rest[0].role == Role::quote) take_until(rest, " \t/");
    skip(rest, blanks);
    if (take(rest, "/d")) command.directory = pattern_of(take_until(rest, blanks));
    command.words = words_of(rest);
    return command;
}

Command parse_command(Symbols rest) {
    if (holds_any(rest, "|<")) throw SyntaxError("there are no pipes and no redirected input");
    if (take_keyword(rest, "echo")) return parse_echo(rest);
    // Has to come after echo, which deals with its own ">".
    if (holds_any(rest, ">")) throw SyntaxError("only echo can be redirected");
    // parse_line has already taken a "for" at the start of the line, so one found here stands
    // behind "&" or inside the body of a loop.
    if (take_keyword(rest, "for")) throw SyntaxError("a loop must begin its line");
    if (take_keyword(rest, "exit")) return {Verb::exit};
    if (take_keyword(rest, "del")) return {Verb::del, words_of(rest)};
    if (take_keyword(rest, "start")) return parse_start(rest);
    return {Verb::program, words_of(rest)};
}

Statement parse_statement(Symbols rest) {
    Statement statement;
    statement.silent = take_silence(rest);
    // Copied before the commands are cut off, which uses up `rest`.
    statement.shown = pattern_of(rest, Quotes::keep);
    // A blank line or a lone "@" is a statement without commands. An "&" with nothing behind it is
    // refused instead, since parse_command then finds no name.
    if (rest.empty()) return statement;
    do {
        statement.commands.push_back(parse_command(take_until(rest, "&")));
    } while (take(rest, "&"));
    return statement;
}

// %%a in (masks) do commands
void parse_loop(Symbols rest, Line& line) {
    const auto require = [](bool found) {
        if (!found) throw SyntaxError("a loop reads: for %%a in (masks) do commands");
    };
    skip(rest, blanks);
    const Symbols variable = take_until(rest, blanks);
    // "%%" is a single symbol, so the variable is two symbols long: the percent and one letter.
    require(variable.size() == 2 && variable[0].role == Role::percent && variable[1].role == Role::bare);
    require(take_keyword(rest, "in"));
    skip(rest, blanks);
    require(take(rest, "("));
    // No place for a file name exists yet, so expanding with an empty name just turns the mask
    // into a string. Empty parentheses are refused by words_of.
    for (const Pattern& mask : words_of(take_until(rest, ")"), " \t,;")) line.masks.push_back(mask.expand(""));
    require(take(rest, ")") && take_keyword(rest, "do"));
    // The places are put in before the body is split into commands, so the file name later fills a
    // place within a finished word.
    line.body = parse_statement(with_file_names(rest, variable[1].character));
    require(!line.body.commands.empty());
}

}  // namespace

std::string Pattern::expand(std::string_view file_name) const {
    std::string text;
    // Goes by reference because the view points at the character itself, and a copy would be a
    // different one in each round.
    for (const char& c : text_) text += c == place ? file_name : std::string_view(&c, 1);
    return text;
}

Line parse_line(std::string_view text) {
    const std::vector<Symbol> symbols = symbols_of(text);
    // This and the views cut from it point into `symbols`, which must live and stay unchanged
    // until the line is parsed.
    Symbols rest = symbols;
    Line line;
    line.silent = take_silence(rest);
    line.shown = pattern_of(rest, Quotes::keep).expand("");
    if (take_keyword(rest, "for")) {
        parse_loop(rest, line);
    } else {
        line.body = parse_statement(rest);
    }
    return line;
}

}  // namespace batchrun
