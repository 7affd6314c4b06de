// Small services on 8-bit texts. Case means the ASCII letters only, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string lower_case(std::string_view text);
bool equal_in_any_case(std::string_view a, std::string_view b);

// The text without the blanks and tabs at both of its ends.
std::string_view trimmed(std::string_view text);

}  // namespace platform
