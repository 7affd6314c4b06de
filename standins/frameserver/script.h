// A script as it is written: a list of statements. What is wrong with one is a `platform::AvisynthError`.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_server.h"

namespace frameserver {

struct Expression {
    enum class Kind {
        literal,
        name,  // a variable, or else a call without parentheses
        call,  // in `a.f(b)` the arguments are a and b
    };

    Kind kind = Kind::literal;
    int line = 0;
    platform::AVSValue value{};
    std::string name{};
    std::vector<Expression> arguments{};
    std::string label{};  // of a named argument
};

struct Statement {
    std::string variable;  // in lower case; empty when nothing is assigned
    Expression expression;
};

struct Script {
    std::filesystem::path file;
    std::vector<Statement> statements;
};

Script read_script(const std::filesystem::path& file);

// The file that the script's first AviSource or DirectShowSource opens. The script is not run.
std::filesystem::path source_file_of(const std::filesystem::path& script_file);

// An error that names its place.
platform::AvisynthError script_error(const std::string& text, const std::filesystem::path& file, int line);

inline std::string in_quotes(std::string_view text) { return '"' + std::string(text) + '"'; }

}  // namespace frameserver
