#include "encoder/passes/session.h"

#include <algorithm>
#include <new>

#include "platform/system.h"

namespace movra {
namespace {

// A GOP keeps about this many busy. Further threads carry the pictures' rows from cache to cache: twice as many cost
// about a sixth more processor time for a tenth less wall time on an idle machine, and lose both on a busy one.
constexpr int most_workers = 8;

}  // namespace

// The pass's own thread codes the anchors beside the pool, so on a few processors the pool leaves it one of its own: a
// thread more than there are processors takes turns with another and carries its rows to a new core.
int pool_thread_count() { return std::clamp(platform::processor_count() - 1, 1, most_workers); }

// The ring and the contexts fault in some 60 MB at 720 x 576: 33 ms on one thread, before the first frame is read.
void alloc_work_arrays(Session& session) try {
    const EncSettings& settings = session.settings;
    Workers workers(settings.smp_flag ? pool_thread_count() : 0);
    session.frame_ring = FrameRing(settings, workers);
    session.frame_tables = FrameTables(settings);
    const int context_count = std::max(settings.max_gop_length() + 3, sample_pictures);
    session.contexts =
        made_side_by_side<ThreadContext>(workers, context_count, [&] { return ThreadContext(settings.geometry); });
} catch (const std::bad_alloc&) {
    throw Failure{StatusCode::out_of_memory};
}

}  // namespace movra
