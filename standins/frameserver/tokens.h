// Cuts the lines of a script into words, values and signs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/frame_server.h"

namespace frameserver {

struct Token {
    enum class Kind { name, literal, sign, line_end };

    Kind kind;
    int line;
    std::string text{};  // as written
    platform::AVSValue value{};

    bool is(char sign) const { return kind == Kind::sign && text[0] == sign; }
};

// Comments are left out. Every line ends in a token of its own, unless a backslash joins it to the next.
std::vector<Token> tokenize(const std::vector<std::string>& lines, const std::filesystem::path& file);

}  // namespace frameserver
