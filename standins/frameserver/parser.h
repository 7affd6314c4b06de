// The grammar of scripts:
//
//     statement   [name "="] expression, one to a line
//     expression  operand {"." name [arguments]}
//     operand     literal | name [arguments] | "(" expression ")"
//     arguments   "(" [[name "="] expression {"," [name "="] expression}] ")"
#pragma once

#include "standins/frameserver/script.h"

namespace frameserver {

// `file` is only named in errors.
std::vector<Statement> parse(const std::vector<std::string>& lines, const std::filesystem::path& file);

}  // namespace frameserver
