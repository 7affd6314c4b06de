/*
 * Binds one pass to the running session: the pass whose number equals the settings' pass count
 * writes the stream, and an earlier one collects side information instead.
 */
#include "encoder/passes/pass.h"

namespace movra {

// The flags and the workers read `settings`, which is therefore declared, and so initialised,
// before them.
Pass::Pass(Session& running, int number)
    : session(running),
      settings(running.settings),
      display(running.reporter.display),
      flags{.current_pass = number,
            .writing_pass_flag = number == settings.pass_count(),
            .side_info_flag = number < settings.pass_count(),
            .reconstruct_b_pictures = running.gop_observer != nullptr},
      workers(settings.smp_flag ? pool_thread_count() : 0) {}

IntakeLinks Pass::intake_links() const {
    return {settings,
            session.source,
            session.frame_ring,
            session.frame_tables,
            session.files.lossless,
            session.files.scd_file,
            session.reporter,
            session.control};
}

}  // namespace movra
