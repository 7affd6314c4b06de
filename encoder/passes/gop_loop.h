// The one GOP loop of all modes and passes. With `smp_flag` it is its own threaded twin.
#pragma once

#include <functional>
#include <string>

#include "encoder/passes/rate_guard.h"

namespace movra {

// All that the modes differ in.
struct GopMode {
    std::string label;
    Control time_field;  // shows the loop's duration at its end

    // Gives the GOP its structure and sees to it that its frames are in the ring.
    std::function<void(Gop&)> take_gop;

    // Once no picture of the GOPs before the one taken last runs any more, so that their ring slots may be refilled.
    std::function<void()> read_ahead = [] {};

    // Before the GOP's headers are put, so that it may scale their matrices.
    std::function<PictureQuants(Gop&)> choose_quants;

    // Without one, a GOP's first coding stands.
    RateGuard* guard = nullptr;

    // When the GOP has been written and counted.
    std::function<void(const Gop&)> gop_accepted;

    // Last of all, when the GOP has been counted: may code copies of its pictures once more to learn about them, and
    // may go on doing so while the GOPs after it are coded.
    std::function<void(const CodingSetup&, Gop&)> probe = {};
};

// Codes all frames of the pass and, in a writing pass, completes the stream. Throws a Failure.
void run_gop_loop(Pass& pass, const GopMode& mode);

}  // namespace movra
