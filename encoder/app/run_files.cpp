/*
 * Names, checks and opens the files that a run writes. check_file_names compares the names before
 * anything is created, open_pass_database and open_side_files then open the files beside the
 * output, and open_output opens the output itself. The check and the opening derive the names
 * through the same helpers, so they agree on which files are meant. What can't be opened is thrown
 * as a Failure, and a quit ends the waits for pipes.
 */
#include "encoder/app/run_files.h"

#include <list>

#include "encoder/passes/frame_log.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace movra {
namespace {

using platform::native_path;
using platform::TextFile;

constexpr int dbs_name_count = 8;
constexpr int lossless_name_count = 99;

fs::path output_folder(const EncSettings& settings) {
    const fs::path output = native_path(settings.output_name);
    // A bare name such as "movie.m2v" has no parent path, and "." stands in for the empty one so
    // that the folder can be tested.
    return output.has_parent_path() ? output.parent_path() : ".";
}

fs::path temporary_folder(const std::string& chosen, const EncSettings& settings) {
    if (!chosen.empty()) return native_path(chosen);
    const fs::path& own = platform::program_folder();
    // The user's choice is returned untested, and a bad one shows when no file can be created in
    // it. Without a choice, the program's folder is preferred if it can be written to.
    return platform::is_writable_folder(own) ? own : output_folder(settings);
}

fs::path scd_file_name(const EncSettings& settings) {
    constexpr size_t extension_length = 4;
    std::string name = native_path(settings.output_name).filename();
    // Cuts the last four characters, whatever they are: "movie.m2v" gives "movie_scd.txt". The min
    // keeps the unsigned subtraction from wrapping, so a name of three characters gives
    // "_scd.txt".
    name.resize(name.size() - std::min(name.size(), extension_length));
    return output_folder(settings) / (name + "_scd.txt");
}

fs::path framelog_name(const EncSettings& settings) { return output_folder(settings) / "framelog.txt"; }

bool can_create_output(const EncSettings& settings) {
    const fs::path output = native_path(settings.output_name);
    std::error_code error;
    if (fs::is_directory(output, error)) return false;
    // An existing file may be writable in a folder that takes no new files, so either is enough.
    return platform::is_writable_folder(output_folder(settings)) || platform::is_writable_file(output);
}

bool is_output_folder(const fs::path& folder, const EncSettings& settings) {
    std::error_code error;
    const auto resolved = [&](const fs::path& path) { return fs::weakly_canonical(fs::absolute(path, error), error); };
    // A path that can't be resolved comes back empty. Without the first test, two such failures
    // would compare as the same folder.
    return !resolved(folder).empty() && resolved(folder) == resolved(output_folder(settings));
}

// The output first.
std::vector<fs::path> written_files(const EncSettings& settings) {
    // open_side_files skips the first entry when it waits for readers, so the output has to keep
    // this place.
    std::vector<fs::path> written = {native_path(settings.output_name)};
    if (!settings.log_name.empty()) written.push_back(native_path(settings.log_name));
    if (settings.scd_file_flag) written.push_back(scd_file_name(settings));
    if (settings.frame_log_flag) written.push_back(framelog_name(settings));
    return written;
}

// Also through links, and before either exists. A device may well serve twice.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // An existing file is compared by identity, which also finds hard links. A device such as
    // /dev/null isn't a regular file and so never counts as the same. For a file that doesn't
    // exist yet, only the resolved paths can be compared.
    if (fs::exists(a, error)) return fs::is_regular_file(a, error) && fs::equivalent(a, b, error);
    const auto resolved = [&](const fs::path& file) { return fs::weakly_canonical(fs::absolute(file, error), error); };
    return !resolved(a).empty() && resolved(a) == resolved(b);
}

// What ends the wait for a pipe's reader, or for room in it.
std::function<bool()> stopped(const Session& session) {
    // Refers to the control and doesn't copy it, so that a later quit is seen. The control has to
    // outlive the function.
    return [&control = session.control] { return control.quit_requested(); };
}

void open_lossless_file(Session& session) {
    const fs::path folder = temporary_folder(session.settings.lossless_dir, session.settings);
    // The first name carries no number: QVtmp.lls, then QVtmp2.lls up to QVtmp99.lls.
    for (int number = 1; number <= lossless_name_count; ++number) {
        const std::string name = "QVtmp" + (number == 1 ? "" : std::to_string(number)) + ".lls";
        if (session.files.lossless.create_temporary(folder / name)) return;
    }
    throw Failure{StatusCode::lossless_open_failed};
}

}  // namespace

void check_file_names(const EncSettings& settings, const GivenSettings& given) {
    std::error_code error;
    if (!fs::exists(native_path(settings.input_name), error)) {
        throw Failure{StatusCode::input_missing, settings.input_name};
    }

    const std::vector<fs::path> written = written_files(settings);
    for (auto file = written.begin(); file != written.end(); ++file) {
        const auto is_this_file = [&](const fs::path& other) { return same_file(*file, other); };
        if (std::ranges::any_of(std::array{settings.input_name, given.ini_name, given.chapter_name}, is_this_file,
                                native_path)) {
            throw Failure{StatusCode::input_as_output, file->string()};
        }
        // Looks only at the files ahead of this one, so a file never meets itself and each pair is
        // compared once. For the output the range is empty.
        if (std::any_of(written.begin(), file, is_this_file)) {
            throw Failure{StatusCode::output_named_twice, file->string()};
        }
    }
}

void open_pass_database(Session& session) {
    // A single pass needs no database. Set-up calls this twice, and the second call leaves an open
    // database alone.
    if (session.settings.pass_count() == 1 || session.files.dbs.is_open()) return;
    const fs::path folder = temporary_folder(session.settings.dbs_dir, session.settings);
    // Tries QV01.dbs to QV08.dbs and keeps the first that can be created.
    for (int number = 1; number <= dbs_name_count; ++number) {
        if (session.files.dbs.create_temporary(folder / ("QV0" + std::to_string(number) + ".dbs"))) return;
    }
    // Beside an output that can't be made, the database is not what the user has to mend.
    if (is_output_folder(folder, session.settings) && !can_create_output(session.settings)) {
        throw Failure{StatusCode::output_open_failed, session.settings.output_name};
    }
    throw Failure{StatusCode::no_free_dbs_name};
}

void open_side_files(Session& session) {
    const EncSettings& settings = session.settings;
    const std::vector<fs::path> written = written_files(settings);
    for (const fs::path& file : written) {
        // The source is open by now, so this can find a file that is read under a name that the
        // settings don't mention. check_file_names could only compare the names it was given.
        if (platform::is_being_read(file)) throw Failure{StatusCode::input_as_output, file.string()};
    }
    std::list<platform::PipeWait> readers;  // of the side files, held until they are open
    // Leaves out the output, for which open_output does its own waiting.
    for (const fs::path& file : std::span(written).subspan(1)) {
        // A wait that isn't ready is no failure in itself: checkpoint ends set-up if a quit was
        // the cause, and otherwise the opening below decides.
        if (!readers.emplace_back(file, stopped(session)).ready()) session.control.checkpoint();
    }
    // Tested before the side files are opened, so that an output that can't be made doesn't cost
    // the user an earlier scene file.
    if (!can_create_output(settings)) throw Failure{StatusCode::output_open_failed, settings.output_name};
    open_pass_database(session);
    if (settings.lossless_flag) open_lossless_file(session);
    if (!settings.log_name.empty()) {
        const fs::path log = native_path(settings.log_name);
        if (!session.reporter.open_log(log)) throw Failure{StatusCode::log_open_failed, settings.log_name};
        if (!platform::takes_lines(log)) throw Failure{StatusCode::log_write_failed};
    }
    if (settings.scd_file_flag && !session.files.scd_file.open(scd_file_name(settings), TextFile::Mode::replace)) {
        throw Failure{StatusCode::scd_open_failed};
    }
    if (settings.frame_log_flag) open_frame_log(session.files.frame_log, framelog_name(settings));
}

void open_output(Session& session) {
    const std::string& name = session.settings.output_name;
    if (!session.files.output.create(native_path(name), stopped(session))) {
        // A quit makes the creation fail too, so it is looked for first and isn't reported as an
        // output that can't be opened.
        session.control.checkpoint();
        throw Failure{StatusCode::output_open_failed, name};
    }
}

}  // namespace movra
