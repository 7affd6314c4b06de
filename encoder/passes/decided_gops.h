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
    bool read_ahead_due = false;             // the threaded intake waits for the slots of the GOPs before
    std::optional<Batch> read_ahead_thread;  // last, so that it ends before what it works on
};

// With `read_ahead_flag`, the threaded intake then decides the GOP after this one while this one is coded, from its
// start by `start_read_ahead` on.
void take_decided_gop(DecidedGops& gops, Gop& gop);

// Once no picture of the GOPs before the one taken last runs any more: the intake overwrites their slots.
void start_read_ahead(DecidedGops& gops);

// Before the intake is looked at.
void join_intake(DecidedGops& gops);

// Over the GOP's frames.
int64_t gop_luma_sum(const FrameTables& tables, const Gop& gop);

}  // namespace movra
