#include "encoder/passes/session.h"

#include <algorithm>
#include <new>

namespace movra {

void alloc_work_arrays(Session& session) try {
    const EncSettings& settings = session.settings;
    session.frame_ring = FrameRing(settings);
    session.frame_tables = FrameTables(settings);
    const int context_count = std::max(settings.max_gop_length() + 3, sample_pictures);
    for (int i = 0; i < context_count; ++i) session.contexts.emplace_back(settings.geometry);
} catch (const std::bad_alloc&) {
    throw Failure{StatusCode::out_of_memory};
}

}  // namespace movra
