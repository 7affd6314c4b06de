/*
 * Gives the command line tools their common frame. A tool runs inside run_tool, which turns
 * exceptions into a message and an exit code, and takes its values out of the arguments with a
 * form. Output is made through produce, which guards the inputs and cleans up after a failure;
 * run_ffmpeg joins it with run_program.
 */
#include "standins/tools/tool.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/paths.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace tools {

int run_tool(int argc, char** argv, void (*tool)(const Arguments&)) {
    try {
        tool({argv + 1, argv + argc});
        return 0;
    } catch (const std::exception& error) {
        std::cerr << fs::path(argv[0]).stem().string() + ": " + error.what() + '\n';
        return 1;
    }
}

// A word of the form that begins with a capital stands for any one argument, and the others must
// match exactly. "-o OUTPUT" against "-o", "a b.wav" yields just "a b.wav". A word such as -V
// begins with a dash and so is matched literally.
std::optional<Arguments> match_form(const Arguments& arguments, std::string_view form) {
    std::istringstream stream{std::string(form)};
    const Arguments words(std::istream_iterator<std::string>(stream), {});
    if (words.size() != arguments.size()) return std::nullopt;
    Arguments values;
    for (size_t i = 0; i < words.size(); ++i) {
        if (std::isupper(words[i][0])) {
            values.push_back(arguments[i]);
        } else if (words[i] != arguments[i]) {
            return std::nullopt;
        }
    }
    return values;
}

Arguments require_form(const Arguments& arguments, std::string_view form) {
    if (auto values = match_form(arguments, form)) return *values;
    throw Failure("the arguments must be: " + std::string(form));
}

fs::path input_path(std::string_view name) {
    const fs::path path = platform::native_path(name);
    // A path that can't be examined counts as missing, because the error code keeps exists from
    // throwing.
    if (std::error_code error; !fs::exists(path, error)) throw Failure("can't find \"" + path.string() + '"');
    // An absolute path begins with a slash, so a program can't take a file name with a leading
    // dash for an option.
    return fs::absolute(path);
}

fs::path output_path(std::string_view name) { return fs::absolute(platform::native_path(name)); }

void produce(const fs::path& output, std::span<const fs::path> inputs, const std::function<void()>& write) {
    std::error_code error;
    // This has to come before write, which may empty the output as it opens it. It compares the
    // files and not their names, so links are found too; an output that doesn't exist yet matches
    // nothing.
    if (std::ranges::any_of(inputs, [&](const fs::path& input) { return fs::equivalent(input, output, error); })) {
        throw Failure("the output would replace the input " + output.string());
    }
    try {
        write();
    } catch (const std::exception& failure) {
        // Half a file must not pass for a result. Only a regular file is removed, so a device
        // given as output stays.
        if (fs::is_regular_file(output, error)) fs::remove(output, error);
        throw Failure("can't make " + output.string() + ": " + failure.what());
    }
    std::cout << "wrote " + output.string() + '\n';
}

void run_program(const std::string& program, const Arguments& arguments) {
    try {
        // A program that runs and fails is told apart here from one that can't be started, which
        // arrives as a system_error.
        if (platform::run_process({program, arguments}) != 0) throw Failure(program + " failed");
    } catch (const std::system_error& error) {
        throw Failure("can't start " + program + ": " + error.what());
    }
}

void run_ffmpeg(const Arguments& reading, const fs::path& input, const Arguments& writing, const fs::path& output) {
    Arguments arguments = {"-nostdin", "-v", "error", "-y"};
    // The order matters to ffmpeg: options before -i apply to the input, those after it to the
    // output.
    for (const Arguments& part : {reading, {"-i", input}, writing, {output}}) append(arguments, part);
    produce(output, {&input, 1}, [&] { run_program("ffmpeg", arguments); });
}

// The two must be different lists, as a vector can't insert a range of itself.
void append(Arguments& arguments, const Arguments& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
}

}  // namespace tools
