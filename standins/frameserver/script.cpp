/*
 * Reads a script from disk into statements, and finds the video file behind a script without
 * running it. For the latter, `source_file_of` goes through the statements in order, remembers
 * which variables hold text and searches each expression for a call that opens a source. Only
 * literal names and such variables are understood.
 */
#include "standins/frameserver/script.h"

#include <map>
#include <optional>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "standins/frameserver/parser.h"

namespace fs = std::filesystem;
using platform::AvisynthError;

namespace frameserver {
namespace {

constexpr uintmax_t max_script_bytes = 1 << 20;  // a larger file is a video under the wrong name

using Texts = std::map<std::string, std::string>;  // the variables that hold one

std::optional<std::string> text_of(const Expression& expression, const Texts& texts) {
    // For anything but a literal `value` is empty, so this test needs no look at the kind.
    if (const auto* text = std::get_if<std::string>(&expression.value.content)) return *text;
    const auto variable = texts.find(platform::lower_case(expression.name));
    if (expression.kind == Expression::Kind::name && variable != texts.end()) return variable->second;
    return std::nullopt;
}

std::optional<std::string> source_name_in(const Expression& expression, const Texts& texts) {
    const bool opens_source = platform::equal_in_any_case(expression.name, "AviSource") ||
                              platform::equal_in_any_case(expression.name, "DirectShowSource");
    for (const Expression& argument : expression.arguments) {
        // The search goes depth first. In `AviSource("a.avi").Crop(...)` the source is the first
        // argument of Crop, so it is found one level down. Inside a source call the first argument
        // that yields text is the name.
        if (auto name = opens_source ? text_of(argument, texts) : source_name_in(argument, texts)) return name;
    }
    return std::nullopt;
}

}  // namespace

Script read_script(const fs::path& file) {
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    // `error` must be looked at first: on failure the size is the largest possible number, and a
    // missing file would be reported as too large.
    if (!error && size > max_script_bytes) throw AvisynthError{in_quotes(file.string()) + " is too large for a script"};
    const auto lines = error ? std::nullopt : platform::read_lines(file);
    if (!lines) throw AvisynthError{"can't read the script " + in_quotes(file.string())};
    return {file, parse(*lines, file)};
}

fs::path source_file_of(const fs::path& script_file) {
    const Script script = read_script(script_file);
    Texts texts;
    for (const auto& [variable, expression] : script.statements) {
        // The source is sought before the variable is stored, so a name is resolved with what
        // earlier statements assigned.
        if (const auto name = source_name_in(expression, texts)) return platform::named_in(script_file, *name);
        if (const auto text = text_of(expression, texts)) texts[variable] = *text;
    }
    throw AvisynthError{"the script " + in_quotes(script_file.string()) + " opens no source"};
}

AvisynthError script_error(const std::string& text, const fs::path& file, int line) {
    return {text + " (" + file.filename().string() + ", line " + std::to_string(line) + ")"};
}

}  // namespace frameserver
