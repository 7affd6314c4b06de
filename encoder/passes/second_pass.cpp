#include "encoder/passes/second_pass.h"

#include <array>
#include <deque>
#include <optional>

#include "encoder/base/fields.h"
#include "encoder/base/numbers.h"
#include "encoder/passes/gop_loop.h"
#include "encoder/passes/pass_database.h"
#include "encoder/passes/pass_database_picture.h"
#include "encoder/rate/fine_steps.h"
#include "encoder/rate/gop_curve.h"
#include "encoder/rate/picture_limits.h"
#include "encoder/rate/second_pass_steering.h"

namespace movra {
namespace {

// Where the GOPs of the second pass come from: the pass database, with their frames read again.
struct RecordedGops {
    explicit RecordedGops(Pass& of) : pass(of), dbs(dbs_reader(of.session.files.dbs)), intake(of.intake_links()) {}

    Pass& pass;
    RecordReader dbs;
    Pass2Intake intake;
    // Those of the GOP being coded, whose macroblocks are restored as its pictures start, and of the GOP after it,
    // which may be read in the meantime: GOP n's are the ones at n % 2.
    std::array<RecordedGop, 2> records;
    bool next_read = false;  // the next GOP's records have been read already
    // One a picture of the GOP being coded, in coding order: what the pool may do of its restore before it starts.
    std::deque<Batch> macroblocks_restored;
    std::optional<Batch> read_ahead_thread;  // last, so that it ends before what it works on
};

// The plan was made from the sizes in memory, so the database has to tell the same.
void check_against_sizes(const Session& session, const Gop& gop) {
    const FirstPassSizes& sizes = session.first_pass_sizes;
    dbs_require(gop.length() == sizes.gops[gop.index].gop_frame_count);
    for (int i = 0; i < gop.length(); ++i) {
        dbs_require(session.contexts[gop.tables.display_offset(i)].pass1_picture_bytes ==
                    sizes.picture_size_log[gop.first_picture + i].bytes);
    }
}

// Each picture's macroblocks are restored by a thread that comes free from other work, the rows of the anchor before it
// or a B picture, or else by the one that codes the picture: restoring them all at once took the loop's thread 0.2 ms
// a GOP with the pool idle, and the GOP's first rows waited for it.
void restore_macroblocks_apart(RecordedGops& gops, const RecordedGop& recorded, Gop& gop) {
    Session& session = gops.pass.session;
    gops.macroblocks_restored.clear();  // all started by the pictures of the GOP before
    for (int position = 0; position < gop.length(); ++position) {
        const int offset = gop.tables.display_offset(position);
        gops.macroblocks_restored.emplace_back(
            gops.pass.workers, Urgency::restore, 1,
            [&picture = recorded.pictures[offset], &settings = session.settings,
             &context = session.contexts[offset]](int) { restore_macroblocks(picture, settings, context); },
            Waking::none);
    }
    gop.restore_macroblocks = [&restored = gops.macroblocks_restored](int position) { restored[position].wait(); };
}

// With threads, the intake also reads the records of the GOP after this one while this one is coded: the loop's
// thread would otherwise read them with the pool idle.
void take_recorded_gop(RecordedGops& gops, Gop& gop) {
    Session& session = gops.pass.session;
    const EncSettings& settings = session.settings;
    RecordedGop& recorded = gops.records[gop.index % 2];
    if (!gops.next_read) dbs_read_gop(gops.dbs, settings, gop.first_picture, session.frame_ring, recorded);
    restore_gop(recorded, gop, session.contexts);
    check_against_sizes(session, gop);
    restore_macroblocks_apart(gops, recorded, gop);

    const bool threaded = settings.smp_flag && settings.read_ahead_flag;
    gops.next_read = threaded && gop.end_picture() < settings.frames_to_encode();
    const auto read_ahead = [&gops, &session, frames_coded = gop.first_picture, next = gop.end_picture(),
                             &next_records = gops.records[(gop.index + 1) % 2]](int) {
        read_ahead_pass2(gops.intake, frames_coded);
        if (gops.next_read) dbs_read_gop(gops.dbs, session.settings, next, session.frame_ring, next_records);
    };
    // The threaded ring is three GOPs long, so that it holds this one and the next from the intake before. The first
    // GOP waits only for its own frames: the rest of the ring is read beside it.
    if (threaded && gop.index == 0) read_ahead_pass2(gops.intake, 0, gop.end_picture());
    if (threaded) {
        gops.read_ahead_thread.emplace(gops.pass.workers, Urgency::intake, 1, read_ahead);
    } else {
        read_ahead(0);
    }
}

void show_source_mismatch(Display& display, const Pass2IntakeRecord& record) {
    if (!record.last_mismatch_signature) return;
    const std::string text =
        record.mismatch_percent > small_mismatch_percent
            ? " ERROR, large source mismatch found in pass 2 starting at frame: " +
                  integer_text(record.first_large_mismatch_frame) +
                  ",   count: " + integer_text(record.large_mismatch_count)
            : " WARNING, small source mismatch found in pass 2,   count: " + integer_text(record.small_mismatch_count);
    display.set_text(Control::info_line, text + " frames");
}

void report_replan(Reporter& reporter, float percent) {
    const std::string text = "adjusting average bitrate:  " + fixed_text(percent, 8, 2) + "  %";
    reporter.display.set_text(Control::info_line, " " + text);
    reporter.log(" *** INFO, " + text);
}

// The GOP's base quantiser and the picture quantisers that the steering gave it.
struct SteeredGop {
    float base = 0;
    PictureQuants quants;
};

SteeredGop steered_quants(const Pass& pass, Steering& steering, const Gop& gop) {
    const auto [base, replan_percent] = steered_base(steering, gop.index, pass.statistics.stream_picture_bits,
                                                     pass.frames_left(), pass.settings.geometry.mb_count);
    if (replan_percent) report_replan(pass.session.reporter, *replan_percent);
    return {base, gop_picture_quants(steering.plan, gop.index, base, pass.settings.quant_ratio_mode(),
                                     gop.decision.gop_ratio_index)};
}

// What the maximum bitrate lets each GOP's pictures spend.
std::vector<int64_t> most_gop_bits(const Pass& pass) {
    std::vector<int64_t> most;
    for (const GopSize& size : pass.session.first_pass_sizes.gops) {
        most.push_back(nint<int64_t>(static_cast<double>(pass.settings.max_bitrate) * size.gop_frame_count /
                                     pass.settings.frame_rate));
    }
    return most;
}

GopAim aim_of_gop(const Pass& pass, const BitPlan& plan, const std::vector<int64_t>& most_bits, const Gop& gop,
                  bool last_gop) {
    const std::vector<int64_t>& planned = plan.planned_bits_cum;
    const GopSize& size = pass.session.first_pass_sizes.gops[gop.index];
    const int64_t planned_bits = planned[gop.index] - (gop.index > 0 ? planned[gop.index - 1] : 0);
    const float exponent = has_curve(size) ? gop_curve(size, pass.settings.cq_value).exponent
                                           : model_exponent(static_cast<float>(planned_bits) / size.gop_pass1_bits);
    const int64_t spent_bits = pass.statistics.stream_picture_bits;
    if (last_gop) return last_gop_aim(planned.back(), planned_bits, spent_bits, exponent);
    const GopAim aim = aim_before_last(planned, most_bits, gop.index, spent_bits, exponent);
    return gop.index == 0 ? first_gop_aim(aim, planned_bits) : aim;
}

FineStepBudget fine_step_budget(const Pass& pass, const BitPlan& plan, const Gop& gop, const CurveError& error) {
    const std::vector<int64_t>& planned = plan.planned_bits_cum;
    const std::optional<GopCurve> curve =
        curve_through_split_probe(pass.session.first_pass_sizes.gops[gop.index], pass.settings.cq_value);
    return {.planned_bits = static_cast<float>(planned[gop.index] - (gop.index > 0 ? planned[gop.index - 1] : 0)),
            .most_bits = static_cast<float>(pass.settings.max_bitrate * gop.length() / pass.settings.frame_rate),
            .exponent = plan.gop_steepness[gop.index],
            .last_gop = gop.end_picture() == pass.settings.frames_to_encode(),
            .curve = curve ? std::optional(corrected_curve(*curve, error)) : std::nullopt,
            .type_shares = plan.gop_type_shares.empty() ? std::array<float, 3>{} : plan.gop_type_shares[gop.index],
            .first_pass_bits = pass.session.first_pass_sizes.gops[gop.index].gop_pass1_bits};
}

// The bits that the GOPs before this one have spent over their plans.
float stream_drift(const Pass& pass, const BitPlan& plan, const Gop& gop) {
    const int64_t planned_before = gop.index > 0 ? plan.planned_bits_cum[gop.index - 1] : 0;
    return static_cast<float>(pass.statistics.stream_picture_bits - planned_before);
}

void report_plan(const Session& session, int average_bitrate, double seconds) {
    const EncSettings& settings = session.settings;
    Reporter& reporter = session.reporter;
    const int kbps = nint(average_bitrate / 1000.0);
    const double duration = settings.frames_to_encode() / settings.frame_rate;
    reporter.log_value("bitrate set to:", integer_text(kbps) + " kb/s");
    reporter.log_value("estimated output file length:",
                       integer_text(nint<int64_t>(average_bitrate * duration / 8192), 12) + " kB");
    reporter.log_value("intermediate encoding time:", fixed_text(seconds, 13, 2) + " s");

    const std::string set_to = "bitrate set to  " + integer_field(kbps, 8);
    if (average_bitrate == settings.bitrate) return reporter.display.set_text(Control::info_line, " " + set_to);
    const std::string warning = " WARNING, " + set_to + ", different from specified bitrate" +
                                (settings.bias > 50 ? ", maybe caused by high bias setting" : "");
    reporter.display.set_text(Control::info_line, warning);
    reporter.complain(warning);
}

}  // namespace

SecondPassPlan intermediate_pass(const Session& session) {
    Display& display = session.reporter.display;
    const auto show_percent = [&](int percent) { display.set_bar(Control::progress_bar, percent); };
    display.set_text(Control::pass_label, "intermediate");
    display.set_text(Control::statistics_caption, " encoding statistics intermediate pass");
    show_percent(0);
    session.reporter.log_box("| encoding - intermediate pass |");

    const double start = session.control.encode_clock();
    BitPlan bits = plan_bits(session.settings, session.first_pass_sizes, show_percent);
    std::vector<int> limits =
        limit_picture_bits(session.first_pass_sizes, session.settings.mpeg_level_code, bits.planned_bits_cum);
    SecondPassPlan plan = {std::move(bits), std::move(limits)};
    report_plan(session, plan.bits.average_bitrate, session.control.encode_clock() - start);
    show_percent(100);
    return plan;
}

Pass2IntakeRecord encode_pass2_gops(Pass& pass, SecondPassPlan plan) {
    RecordedGops gops(pass);
    RateGuard guard(pass.settings, std::move(plan.picture_limit_table));
    Steering steering = {std::move(plan.bits)};
    steering.model_error = model_error_from_curves(steering.plan, pass.session.first_pass_sizes, pass.settings.cq_value,
                                                   pass.settings.quant_ratio_mode());
    SteeredGop steered;
    FineStepBudget budget = {};  // of the GOP being coded, as it was chosen
    float owed_bits = 0;         // that the GOPs moved to steps between codes were expected to spend over their plans
    CurveError curve_error;
    NoiseStepCosts noise_costs;
    const std::vector<int64_t> most_bits = most_gop_bits(pass);
    const auto choose_quants = [&](Gop& gop) {
        steered = steered_quants(pass, steering, gop);
        budget = fine_step_budget(pass, steering.plan, gop, curve_error);
        budget.noise_costs = noise_costs;
        const float drift = stream_drift(pass, steering.plan, gop);
        float owed = budget.last_gop ? drift : owed_bits;
        if (budget.curve) {
            budget.drift_share = share_answering_drift(steering.plan, gop.index, pass.statistics.stream_picture_bits);
            owed = drift + aimed_bits(budget) - budget.planned_bits;
        }
        const FineSteps fine = fine_steps(steered.quants, budget, owed);
        gop.matrix_sixteenths = fine.matrix_sixteenths;
        guard.gop_aim = aim_of_gop(pass, steering.plan, most_bits, gop, budget.last_gop);
        return fine.quants;
    };
    const auto gop_accepted = [&](const Gop& gop) {
        const float extra_bits = fine_step_extra_bits(steered.quants, gop.quants, budget);
        if (codes_by_curve(steered.quants, budget)) {
            measure_curve_error(curve_error, aimed_bits(budget) + extra_bits, gop.picture_bits());
        }
        owed_bits += extra_bits;
        if (!budget.curve) {
            measure_noise_step(noise_costs, gop.quants, gop.picture_bits(),
                               pass.session.first_pass_sizes.gops[gop.index].gop_pass1_bits);
        }
        const float base = coded_base(steering.plan, gop.index, steered.base, steered.quants, gop.quants);
        learn_from_gop(steering, pass.session.first_pass_sizes, gop.index, base, gop.picture_bits(),
                       pass.settings.cq_value);
        if (gops.read_ahead_thread) gops.read_ahead_thread->wait();
        show_source_mismatch(pass.display, gops.intake.record);
    };
    run_gop_loop(pass, {.label = "pass 2",
                        .time_field = Control::second_time,
                        .take_gop = [&](Gop& gop) { take_recorded_gop(gops, gop); },
                        .choose_quants = choose_quants,
                        .guard = &guard,
                        .gop_accepted = gop_accepted});
    return gops.intake.record;
}

}  // namespace movra
