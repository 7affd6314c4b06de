/*
 * Takes a session from the given settings to open source, side files and output. The steps of
 * set_up build on each other: the working settings come first, the source then supplies the
 * geometry and the frame rate, and the settings are fitted to it before the files that depend on
 * them are opened. A failure of any step ends in init_session, which logs it behind the warnings
 * and throws it on.
 */
#include "encoder/app/init_session.h"

#include "encoder/app/chapter_file.h"
#include "encoder/app/run_files.h"
#include "encoder/app/settings_rules.h"
#include "encoder/passes/pass_log.h"

namespace movra {
namespace {

void open_input(Session& session, ChromaFormat chroma_format) {
    EncSettings& settings = session.settings;
    const SourceInfo info = open_source(session.source, settings);
    settings.geometry = checked_geometry(info, session.source.input_type, chroma_format);
    check_source_kind(session.source, chroma_format);

    const FrameRate rate = frame_rate_code_of(info.fps_numerator, info.fps_denominator);
    settings.frame_rate = rate.frame_rate;
    settings.frame_rate_code = rate.frame_rate_code;
    settings.source_frame_count = info.frame_count;
}

void load_matrix_library(Session& session) {
    if (!session.matrix_library.load("matrix.dll")) throw Failure{StatusCode::no_matrix_library};
    session.extmatrix = session.matrix_library.find<ExtMatrix>("EXTMATRIX");
    if (!session.extmatrix) throw Failure{StatusCode::no_matrix_export};
}

void warn(Reporter& reporter, const Warnings& warnings) {
    for (const std::string& warning : warnings) reporter.warn(warning);
}

void set_up(Session& session, const GivenSettings& given, Warnings& warnings) {
    EncSettings& settings = session.settings;
    settings = working_settings(given, warnings);
    platform::set_process_priority(settings.priority);
    check_file_names(settings, given);
    open_pass_database(session);

    open_input(session, given.chroma_format);
    if (settings.adaptive_matrix_flag) load_matrix_library(session);
    if (!given.chapter_name.empty()) {
        // Needs the frame rate that open_input has stored. The merge adds to the chapters that the
        // ini file listed and doesn't replace them.
        settings.chapter_map.merge(read_chapter_file(given.chapter_name, settings.frame_rate));
    }
    fit_to_source(settings, given, warnings);

    open_side_files(session);
    alloc_work_arrays(session);
    // The last point at which a quit can end set-up before the output is created.
    session.control.checkpoint();
    open_output(session);
}

}  // namespace

void init_session(Session& session, const GivenSettings& given) {
    // Declared outside the try, so that the handler still has the warnings that set_up added
    // before it failed.
    Warnings warnings = given.warnings;
    try {
        set_up(session, given, warnings);
    } catch (const Failure& thrown) {
        // A quit breaks off what set-up was waiting for, which then fails.
        const Failure failure = session.control.quit_requested() ? Failure{StatusCode::aborted} : thrown;
        warn(session.reporter, warnings);  // they may be the reason
        log_failure(session.reporter, failure);
        throw failure;
    }
    warn(session.reporter, warnings);
}

}  // namespace movra
