// Where the GOPs of a first or only pass come from: the look-ahead's decisions.
#pragma once

#include <optional>

#include "encoder/passes/pass.h"

namespace movra {

struct DecidedGops {
    explicit DecidedGops(Pass& of) : pass(of), intake(of.intake_links()) {}

    Pass& pass;
    Pass1Intake intake;
    Pass1IntakeRecord record;
    PulldownState pulldown;
    std::optional<Batch> read_ahead_thread;  // last, so that it ends before what it works on
};

// With `read_ahead_flag`, the threaded intake then decides the GOP after this one while this one is coded.
void take_decided_gop(DecidedGops& gops, Gop& gop);

// Before the intake is looked at.
void join_intake(DecidedGops& gops);

// Over the GOP's frames.
int64_t gop_luma_sum(const FrameTables& tables, const Gop& gop);

}  // namespace movra
