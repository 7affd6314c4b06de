/*
 * Drives one encode as a small state machine. run_encode calls step until the state is finished;
 * step does set-up, then the first pass, then the second if there are two, and closes the output
 * behind the last. Failures travel up as exceptions, and run_encode turns them into one line for
 * the user and a RunResult.
 */
#include "encoder/app/run.h"

#include "encoder/app/init_session.h"
#include "encoder/passes/drivers.h"
#include "encoder/passes/pass_log.h"
#include "platform/system.h"

namespace movra {
namespace {

// For a failure that no pass driver has logged.
[[noreturn]] void fail(Session& session, const Failure& failure) {
    log_failure(session.reporter, failure);
    throw failure;
}

void run_pass(Session& session, StatusCode (*encode_pass)(Session&), StatusCode reload_failed) {
    try {
        if (session.settings.avs_reload_flag) reload_script(session.source, session.settings);
    } catch (const Failure& failure) {
        fail(session, {reload_failed, failure.detail});
    }
    // Thrown without fail, which is for failures that the driver hasn't logged.
    if (const StatusCode code = encode_pass(session); code != StatusCode::success) throw Failure{code};
}

// Does the work of a state and gives the next.
AppState step(AppState app_state, Session& session, const GivenSettings& given) {
    if (app_state == AppState::initialise) {
        init_session(session, given);
        return AppState::start_pass1;
    }
    if (app_state == AppState::start_pass1) {
        run_pass(session, encode_pass1, StatusCode::reload_failed_pass1);
        if (session.settings.pass_count() == 2) return AppState::start_pass2;
    } else {
        run_pass(session, encode_pass2, StatusCode::reload_failed_pass2);
    }
    // A run counts as finished only when the output has closed without an error.
    if (!session.files.output.close()) fail(session, {StatusCode::output_write_failed});
    return AppState::finished;
}

// The frame server's own text says more than the request to wait for it.
std::string error_line(const Failure& failure) {
    if (failure.code == StatusCode::aborted) return "encoding aborted";
    if (failure.code == StatusCode::script_error) return "ERROR, can't process AVS file: " + failure.detail;
    return "ERROR, " + failure.message();
}

}  // namespace

RunResult run_encode(const GivenSettings& given, Reporter& reporter, const RunControl& control,
                     const std::function<void(const EncSettings&)>& on_ready) {
    const platform::QuitSignalsReachThisThread signals;  // a quit breaks off what this thread waits for
    // Declared outside the try because the result depends on how far the run came. It changes only
    // when a step returns, so after a throw it still names the step that failed.
    AppState app_state = AppState::initialise;
    Failure failure;
    try {
        Session session(reporter, control);
        while (app_state != AppState::finished) {
            app_state = step(app_state, session, given);
            // True just once, after set-up, since no pass leads back to start_pass1.
            if (app_state == AppState::start_pass1 && on_ready) on_ready(session.settings);
        }
        return {};
    } catch (const Failure& thrown) {
        failure = thrown;
    } catch (const std::bad_alloc&) {
        failure = {StatusCode::out_of_memory};
    }
    if (control.quit_requested()) failure = {StatusCode::aborted};  // whatever the quit broke off failed
    reporter.complain(error_line(failure));
    // Compares by order, so the place of a new StatusCode decides whether it is fatal. A failure
    // of set-up gives none, whatever its code.
    const bool fatal_in_pass = app_state != AppState::initialise && failure.code >= StatusCode::output_write_failed;
    return {fatal_in_pass ? AppState::abort : AppState::none, failure};
}

}  // namespace movra
