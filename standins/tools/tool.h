// What the tools share. Each takes exactly the arguments of Zorbel's batch lines; one that can't do its job throws,
// and then says why and exits non-zero.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

using Arguments = std::vector<std::string>;
using Failure = std::runtime_error;

// The body of a tool's main().
int run_tool(int argc, char** argv, void (*tool)(const Arguments&));

// The arguments that stand at the upper-case words of a form such as "INPUT -o OUTPUT"; nothing when the others differ.
std::optional<Arguments> match_form(const Arguments& arguments, std::string_view form);

// The same for a tool with a single form.
Arguments require_form(const Arguments& arguments, std::string_view form);

// Paths are handed on in absolute form: no name can then pass for an option, a pipe or a protocol.
std::filesystem::path input_path(std::string_view name);
std::filesystem::path output_path(std::string_view name);

// Runs `write`, and leaves no partial output behind when it fails.
void produce(const std::filesystem::path& output, std::span<const std::filesystem::path> inputs,
             const std::function<void()>& write);

// Runs a program of the system to its end.
void run_program(const std::string& program, const Arguments& arguments);

// Runs ffmpeg on one input, with the options for reading and for writing.
void run_ffmpeg(const Arguments& reading, const std::filesystem::path& input, const Arguments& writing,
                const std::filesystem::path& output);

void append(Arguments& arguments, const Arguments& more);

}  // namespace tools
