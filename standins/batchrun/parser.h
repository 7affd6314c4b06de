// Reads one line of a batch file. A line is parsed whole before any file name is put in, so that no name can become
// a command, an argument of its own or a redirection.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace batchrun {

// A text with places for the name of the file that a loop is at.
class Pattern {
public:
    void add(char c) { text_ += c; }
    void add_file_name() { text_ += place; }
    bool names_file() const { return text_.find(place) != std::string::npos; }
    std::string expand(std::string_view file_name) const;

private:
    static constexpr char place = '\0';  // which no line may hold

    std::string text_;
};

enum class Verb { echo, del, start, exit, program };

struct Redirection {
    Pattern file;
    bool append;
};

struct Command {
    Verb verb;
    std::vector<Pattern> words = {};         // echo: its one text; del: masks; else the program and its arguments
    std::optional<Redirection> output = {};  // echo only
    std::optional<Pattern> directory = {};   // start only
};

// The commands of a line or of a loop's body, which "&" joins.
struct Statement {
    bool silent = false;  // "@"
    Pattern shown;
    std::vector<Command> commands;
};

struct Line {
    bool silent = false;
    std::string shown;
    std::vector<std::string> masks;  // none unless the line is a loop
    Statement body;
};

struct SyntaxError : std::runtime_error {
    using runtime_error::runtime_error;
};

Line parse_line(std::string_view text);

}  // namespace batchrun
