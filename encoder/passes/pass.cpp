#include "encoder/passes/pass.h"

#include <algorithm>

#include "platform/system.h"

namespace movra {
namespace {

// A GOP keeps about this many busy. Further threads carry the pictures' rows from cache to cache: twice as many cost
// about a sixth more processor time for a tenth less wall time on an idle machine, and lose both on a busy one.
constexpr int most_workers = 8;

// The pass's own thread codes the anchors beside the pool, so on a few processors the pool leaves it one of its own: a
// thread more than there are processors takes turns with another and carries its rows to a new core.
int worker_count() { return std::clamp(platform::processor_count() - 1, 1, most_workers); }

}  // namespace

Pass::Pass(Session& running, int number)
    : session(running),
      settings(running.settings),
      display(running.reporter.display),
      flags{.current_pass = number,
            .writing_pass_flag = number == settings.pass_count(),
            .side_info_flag = number < settings.pass_count(),
            .reconstruct_b_pictures = running.gop_observer != nullptr},
      workers(settings.smp_flag ? worker_count() : 0) {}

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
