/*
 * Runs the lines of a batch one after another. run_batch() parses each line just before it runs,
 * run_line() turns it into one round of commands or one per matching file, and run_command() picks
 * the work by verb. A failing command throws std::runtime_error, which is reported and noted in
 * the shared Batch while the batch goes on, whereas exit stops the loops at every level. The file
 * name of the turn is passed down for expand() to use.
 */
#include "standins/batchrun/interpreter.h"

#include <iostream>
#include <system_error>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "standins/batchrun/masks.h"
#include "standins/batchrun/parser.h"

namespace fs = std::filesystem;

namespace batchrun {
namespace {

// `failed` is never reset, so one failure decides run_batch()'s answer; `exited` is looked at
// before each line, file and command.
struct Batch {
    bool failed = false;
    bool exited = false;
};

void report_failure(Batch& batch, const std::string& message) {
    std::cerr << "batchrun: " + message + '\n';
    batch.failed = true;
}

void show_command(std::string_view text) {
    std::error_code error;
    std::cout << '\n' << fs::current_path(error).string() << '>' << text << std::endl;
}

void echo(const Command& command, std::string_view file_name) {
    std::string text = command.words[0].expand(file_name);
    // Blanks alone count as no text, which leaves an empty line.
    if (platform::trimmed(text).empty()) text.clear();
    if (!command.output) {
        std::cout << text << std::endl;
        return;
    }
    using Mode = platform::TextFile::Mode;
    const fs::path path = platform::native_path(command.output->file.expand(file_name));
    platform::TextFile file;
    if (!file.open(path, command.output->append ? Mode::append : Mode::replace) || !file.write_line(text)) {
        throw std::runtime_error("can't write " + path.string());
    }
}

void delete_files(const Pattern& word, std::string_view file_name) {
    const fs::path path = platform::native_path(word.expand(file_name));
    const fs::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // A star in a file's own name is no wildcard.
    std::vector<std::string> names = {path.filename()};
    if (!word.names_file()) names = matching_files(folder, names);
    // No match is a message and no failure. When the word names a file outright, `names` holds it
    // untested, and remove() passes over a missing one in silence.
    if (names.empty()) std::cout << "Could Not Find " << path.string() << std::endl;
    // Other errors of remove() are thrown as filesystem_error, which is a runtime_error too and so
    // is caught in run_commands().
    for (const std::string& name : names) fs::remove(folder / name);
}

void run_program(const Command& command, std::string_view file_name) {
    platform::Launch launch{command.words[0].expand(file_name)};
    for (const Pattern& word : std::span(command.words).subspan(1)) launch.arguments.push_back(word.expand(file_name));
    if (command.directory) launch.directory = platform::native_path(command.directory->expand(file_name));
    try {
        if (command.verb == Verb::start) {
            platform::start_detached(launch);
        } else if (const int code = platform::run_process(launch)) {
            // This is no system_error, so the catch below lets it through unchanged.
            throw std::runtime_error(launch.program + " failed with exit code " + std::to_string(code));
        }
    } catch (const std::system_error& error) {
        throw std::runtime_error("can't start " + launch.program + ": " + error.what());
    }
}

void run_command(Batch& batch, const Command& command, std::string_view file_name) {
    switch (command.verb) {
        case Verb::echo: echo(command, file_name); break;
        case Verb::del:
            for (const Pattern& word : command.words) delete_files(word, file_name);
            break;
        case Verb::start:
        case Verb::program: run_program(command, file_name); break;
        case Verb::exit: batch.exited = true; break;
    }
}

void run_commands(Batch& batch, const Statement& statement, std::string_view file_name) {
    for (const Command& command : statement.commands) {
        if (batch.exited) return;
        // Inside the loop, so that the commands after a failed one still run.
        try {
            run_command(batch, command, file_name);
        } catch (const std::runtime_error& error) {
            report_failure(batch, error.what());
        }
    }
}

// The files are listed before the first turn, so that a loop never meets what it has made itself.
void run_loop(Batch& batch, const Line& line) {
    for (const std::string& name : matching_files(".", line.masks)) {
        if (batch.exited) return;
        // Such a name would mean another path to a tool, or end a string or a line of a script.
        if (name.find_first_of("\"\\\r\n") != name.npos) {
            // Counts as a failure of the batch, yet the loop goes on with the next name.
            report_failure(batch, "skipped " + name + ": its name holds a double quote, a backslash or a line break");
            continue;
        }
        if (!line.body.silent) show_command(line.body.shown.expand(name));
        run_commands(batch, line.body, name);
    }
}

void run_line(Batch& batch, const Line& line) {
    if (!line.silent && !line.shown.empty()) show_command(line.shown);
    // Without masks there is no loop, and the body runs once with an empty file name.
    if (line.masks.empty()) {
        run_commands(batch, line.body, "");
    } else {
        run_loop(batch, line);
    }
}

}  // namespace

bool run_batch(std::span<const std::string> lines) {
    Batch batch;
    for (size_t i = 0; i < lines.size() && !batch.exited; ++i) {
        // Takes what run_commands() doesn't catch, such as a runtime_error from parse_line(); the
        // number shown starts at 1, and the next line still runs.
        try {
            run_line(batch, parse_line(lines[i]));
        } catch (const std::runtime_error& error) {
            report_failure(batch, "line " + std::to_string(i + 1) + ": " + error.what());
        }
    }
    return !batch.failed;
}

}  // namespace batchrun
