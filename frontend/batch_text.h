// Pastes what the user has typed into the lines of a batch file, so that it reaches its command as it was typed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorbel {

using Lines = std::vector<std::string>;
using Texts = std::map<std::string_view, std::string_view>;

// Puts the escaped text of that name in place of each {name}. Ordinary texts need no escape and stay as they are.
// It throws for what can't be escaped: a line break, or a double quote where the pattern has opened quotes.
std::string fill_line(std::string_view pattern, const Texts& texts);

// Throws if the name holds a double quote.
void refuse_quotes(std::string_view name);

// A path in double quotes, for a command line that no interpreter reads.
std::string quoted_path(std::string_view path);

}  // namespace zorbel
