// One running pass.
#pragma once

#include "encoder/base/workers.h"
#include "encoder/input/intake.h"
#include "encoder/passes/pass_statistics.h"
#include "encoder/passes/session.h"

namespace movra {

struct Pass {
    // Starts the threads that the settings ask for.
    Pass(Session& running, int number);

    int frames_left() const { return settings.frames_to_encode() - statistics.frames_coded; }
    IntakeLinks intake_links() const;

    Session& session;
    const EncSettings& settings;
    Display& display;
    PassFlags flags;
    Workers workers;
    PassStatistics statistics;
};

}  // namespace movra
