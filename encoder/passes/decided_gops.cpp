/*
 * Gives each GOP its frame range, quantiser matrices, tables and pulldown flags. A decision comes
 * from a direct call, or from a record that a background batch filled while the GOP before was
 * coded. The loop takes a GOP, then starts the read-ahead, and joins it before the record is
 * touched again.
 */
#include "encoder/passes/decided_gops.h"

#include <numeric>
#include <utility>

#include "encoder/rate/matrix_scaling.h"

namespace movra {
namespace {

// The GOPs before may still be being coded: the frames before `frames_coded` are taken.
GopDecision next_decision(DecidedGops& gops, int frames_coded) {
    const EncSettings& settings = gops.pass.settings;
    if (!settings.smp_flag && settings.rate_mode != RateMode::one_pass_vbr)
        return read_ahead_pass1(gops.intake, frames_coded);

    // The batch writes this same record, so it has to end before a field is read or set.
    join_intake(gops);
    Pass1IntakeRecord& record = gops.record;
    const bool reads_ahead = settings.smp_flag && settings.read_ahead_flag;
    record.frames_coded = frames_coded;
    // At the start nothing has been read ahead, so one call decides two GOPs: the first is
    // returned now, the second waits in next_decision for the next call.
    record.two_decisions = reads_ahead && frames_coded == 0;
    record.frame_cap = settings.frames_to_encode() - frames_coded;
    if (!reads_ahead || record.two_decisions) {
        read_ahead_pass1_thread(gops.intake, record);
        return record.two_decisions ? record.first_decision : record.next_decision;
    }

    const GopDecision decision = record.next_decision;
    // The batch decides the GOP after this one: with 300 frames to encode, 15 coded and 12 in this
    // GOP, its cap is 285 - 12 = 273.
    record.frame_cap -= decision.length;
    gops.read_ahead_due = true;
    return decision;
}

QuantMatrices refreshed_matrices(const Session& session, const Gop& gop) {
    const EncSettings& settings = session.settings;
    QuantMatrices matrices = settings.base_matrices;
    int32_t gop_mean_luma =
        gop_luma_sum(session.frame_tables, gop) / (int64_t{settings.geometry.luma_size} * gop.length());
    if (settings.matrix_level > 0) return scale_quant_matrices(settings.matrix_level, gop_mean_luma, matrices);
    if (!settings.adaptive_matrix_flag) return matrices;
    int32_t gop_ratio_index = gop.decision.gop_ratio_index;
    session.extmatrix(&gop_ratio_index, &gop_mean_luma, matrices.intra_matrix.data(), matrices.nonintra_matrix.data());
    return clamped(matrices);
}

}  // namespace

void take_decided_gop(DecidedGops& gops, Gop& gop) {
    gop.decision = next_decision(gops, gop.first_picture);
    gop.matrices = refreshed_matrices(gops.pass.session, gop);
    gop.tables = build_gop_tables(gop.decision);
    if (gops.pass.settings.pulldown_flag) gop.pulldown = pulldown_flags(gops.pulldown, gop.length());
}

void start_read_ahead(DecidedGops& gops) {
    // Clearing the flag as it is read starts one batch at most for each decision taken from the
    // record.
    if (!std::exchange(gops.read_ahead_due, false)) return;
    gops.read_ahead_thread.emplace(gops.pass.workers, Urgency::intake, 1,
                                   [&gops](int) { read_ahead_pass1_thread(gops.intake, gops.record); });
}

void join_intake(DecidedGops& gops) {
    if (gops.read_ahead_thread) gops.read_ahead_thread->wait();
}

int64_t gop_luma_sum(const FrameTables& tables, const Gop& gop) {
    const auto sums = tables.frame_luma_sum.begin();
    // The type of the initial value is the type of the sum, so a plain 0 would add up in int.
    return std::accumulate(sums + gop.first_picture, sums + gop.end_picture(), int64_t{0});
}

}  // namespace movra
