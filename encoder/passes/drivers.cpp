/*
 * Runs a pass from its log header or plan to its closing statistics, and turns a Failure or a
 * failed allocation into a status code. Both drivers hand their work as a lambda to one wrapper,
 * which also checks the log at the end.
 */
#include "encoder/passes/drivers.h"

#include <new>

#include "encoder/passes/first_pass.h"
#include "encoder/passes/one_pass_vbr.h"
#include "encoder/passes/pass_log.h"
#include "encoder/passes/progress.h"
#include "encoder/passes/second_pass.h"

namespace movra {
namespace {

void require_log(Reporter& reporter) {
    if (!reporter.log_is_good()) throw Failure{StatusCode::log_write_failed};
}

// The pass's threads have all ended when a failure arrives here.
StatusCode status_of(Reporter& reporter, auto run_pass) {
    StatusCode code = StatusCode::success;
    try {
        run_pass();
        // A pass that coded everything still fails if its log could not be written.
        require_log(reporter);
        return code;
    } catch (const Failure& failure) {
        code = failure.code;
    } catch (const std::bad_alloc&) {
        code = StatusCode::out_of_memory;
    }
    // Only the two handlers lead here, since success has returned above. Exceptions of other types
    // pass through to the caller.
    log_failure(reporter, {code});
    return code;
}

void report_whole_encode(const Pass& pass, const Pass2IntakeRecord& mismatches) {
    // Taken straight from the clock, with no start subtracted, unlike the time of a single pass.
    const double total_seconds = pass.session.control.encode_clock();
    log_encoding_statistics(pass, mismatches, total_seconds);
    warn_of_missed_bitrate(pass);
    show_time(pass.display, Control::total_time, total_seconds);
}

}  // namespace

StatusCode encode_pass1(Session& session) {
    return status_of(session.reporter, [&] {
        const double start = session.control.encode_clock();
        log_header(session.reporter, session.settings);
        // Stops on an unwritable log before the pass is set up and any picture is coded.
        require_log(session.reporter);
        Pass pass(session, 1);
        switch (session.settings.rate_mode) {
            case RateMode::one_pass_vbr: one_pass_vbr(pass); break;
            case RateMode::cq_max_bitrate: encode_cq_gops(pass); break;
            // These two share a driver, which measures for a second pass or just codes, depending
            // on side_info_flag.
            case RateMode::two_pass_vbr:
            case RateMode::constant_quantiser: encode_pass1_gops(pass); break;
        }
        session.reporter.log_box("| encoding - pass 1 |");
        log_pass_time(pass, session.control.encode_clock() - start);
        if (pass.flags.writing_pass_flag) report_whole_encode(pass, {});
    });
}

StatusCode encode_pass2(Session& session) {
    return status_of(session.reporter, [&] {
        // The plan is made before the clock is read, so the time of pass 2 leaves it out.
        SecondPassPlan plan = intermediate_pass(session);
        session.reporter.log_box("| encoding - pass 2 |");
        const double start = session.control.encode_clock();
        Pass pass(session, 2);
        const Pass2IntakeRecord mismatches = encode_pass2_gops(pass, std::move(plan));
        log_pass_time(pass, session.control.encode_clock() - start);
        report_whole_encode(pass, mismatches);
    });
}

}  // namespace movra
