/*
 * Samples the source before coding it, then steers the quantiser from GOP to GOP. Stage 1 codes
 * samples at several quantisers, which gives a base quantiser and a curve for each sample; stage 2
 * codes samples at that base and makes a plan of the stream's bits from their sizes. The GOP loop
 * then takes its quantisers from the steered base and the nearest curve, and the steering gets the
 * bits written and planned after each GOP. Sampling uses the session's own ring slots and
 * contexts, so it has to end before the loop starts.
 */
#include "encoder/passes/one_pass_vbr.h"

#include "encoder/base/fields.h"
#include "encoder/base/numbers.h"
#include "encoder/passes/decided_gops.h"
#include "encoder/passes/gop_loop.h"
#include "encoder/passes/picture_scheduler.h"
#include "encoder/passes/progress.h"
#include "encoder/rate/one_pass_model.h"
#include "encoder/rate/one_pass_steering.h"

namespace movra {
namespace {

// A sample's I, P and B picture lie in the first three slots and are coded in the first three contexts. They are not
// analysed.
void fetch_sample_frames(Session& session, int offset) {
    const auto fetch_sample_frame = [&](int distance, int slot) {
        session.control.checkpoint();
        RingSlot& into = session.frame_ring.slots[slot];
        fetch_frame(session.source, session.settings, session.settings.first_frame + offset + distance, into.planes, 1,
                    session.reporter);
        into.picture_record.analysed = false;
    };
    // The slots follow the coding order I, P, B that code_sample counts on, not the order of
    // fetching: the B picture is fetched second but goes to slot 2.
    fetch_sample_frame(0, 0);
    fetch_sample_frame(sample_b_distance, 2);
    fetch_sample_frame(sample_p_distance, 1);
}

// The bytes of the sample's pictures.
SampleBytes code_sample(Session& session, const CodingSetup& setup, float base) {
    const auto [p_factor, b_factor] = sample_factors(session.settings.quant_ratio_mode());
    const PictureQuants quants = constant_quants(base, p_factor, b_factor);
    std::vector<ThreadContext>& contexts = session.contexts;
    const auto job = [&](int index, PictureType type) {
        return PictureJob{.source = &session.frame_ring.slots[index],
                          .context = &contexts[index],
                          .forward = &contexts[0],
                          .backward = &contexts[1],
                          .type = type,
                          .quantiser_x1000 = truncated(1000 * quants[type])};
    };
    PictureJob jobs[] = {job(0, PictureType::i), job(1, PictureType::p), job(2, PictureType::b)};
    code_pictures(setup, session.control, jobs);
    // Read out at once, because the next call codes into the same three contexts.
    return {contexts[0].picture_bytes(), contexts[1].picture_bytes(), contexts[2].picture_bytes()};
}

// The bytes of a GOP like the sample.
int gop_bytes(const EncSettings& settings, const SampleBytes& sample) {
    return estimated_gop_bytes(sample.i, sample.p, sample.b, settings.max_gop_length());
}

// curves[i] belongs to positions[i]: sampled_quants looks up an index in the positions and uses it
// in the curves.
struct Sweep {
    float base_quant;
    std::vector<int> positions;
    std::vector<SampleCurve> curves;  // of the samples at the positions
};

// Stage 1.
Sweep sweep_for_base_quantiser(Pass& pass, const CodingSetup& setup, float percent) {
    const std::string status = "stage 1,    Q:  sweep";
    constexpr const char* turning_marks[] = {"  \\", "  |", "  /", "  --"};
    pass.display.set_text(Control::status_line, status);
    const EncSettings& settings = pass.settings;
    Sweep sweep = {
        .base_quant = 0, .positions = vbr1_sample_positions(percent, settings.frames_to_encode()), .curves = {}};
    // One sum for each quantiser, over all samples.
    std::array<int64_t, sweep_quantisers.size()> sweep_bytes{};
    int done = 0;
    for (int offset : sweep.positions) {
        fetch_sample_frames(pass.session, offset);
        std::array<SampleBytes, sweep_quantisers.size()> sample;
        // The frames are fetched once and coded at each quantiser in turn. The sample's own sizes
        // shape its curve, while the sums over all samples go into the base.
        for (size_t i = 0; i < sweep_bytes.size(); ++i) {
            sample[i] = code_sample(pass.session, setup, sweep_quantisers[i]);
            sweep_bytes[i] += gop_bytes(settings, sample[i]);
        }
        sweep.curves.push_back(sample_curve(sample, settings.quant_ratio_mode(), settings.max_gop_length()));
        ++done;
        // Stage 1 fills the first half of the bar: the third of 10 samples brings it to 15.
        pass.display.set_bar(Control::progress_bar, 50 * done / std::ssize(sweep.positions));
        pass.display.set_text(Control::status_line, status + turning_marks[done % 4]);
    }
    sweep.base_quant = vbr1_base_quantiser(settings, sweep_bytes, done);
    return sweep;
}

// Stage 2.
std::vector<int64_t> measure_for_plan(Pass& pass, const CodingSetup& setup, float percent, float base) {
    pass.display.set_text(Control::status_line, "stage 2,    base Q: " + fixed_text(base, 8, 2));
    const std::vector<int> positions = vbr1_sample_positions(percent, pass.settings.frames_to_encode());
    std::vector<int> sample_sizes;
    for (int offset : positions) {
        fetch_sample_frames(pass.session, offset);
        sample_sizes.push_back(gop_bytes(pass.settings, code_sample(pass.session, setup, base)));
        // The size is appended first, so the bar counts the sample just coded: the third of 10
        // brings it to 65.
        pass.display.set_bar(Control::progress_bar, 50 + 50 * sample_sizes.size() / positions.size());
    }
    return vbr1_fit_model(pass.settings, positions, sample_sizes);
}

void warn_of_extreme(Reporter& reporter, float base) {
    // The bounds themselves pass in silence: 1.5 and 12 give no warning, 1.4 counts as very low
    // and 12.5 as very high.
    if (base >= 1.5f && base <= 12.0f) return;
    const char* const text = base < 1.5f ? " very low Quantizer, please reconsider settings"
                                         : " very high Quantizer, please reconsider settings";
    reporter.display.set_text(Control::info_line, text);
    reporter.complain(text);
}

struct SampledPlan {
    Sweep sweep;
    std::vector<int64_t> vbr1_plan;
};

// The clock is read first, so that the time shown covers both stages. They can't change places:
// the second codes at the base that the first finds.
SampledPlan sample_source(Pass& pass) {
    const EncSettings& settings = pass.settings;
    const double start = pass.session.control.encode_clock();
    show_pass_start(pass, "sampling", false);
    pass.display.set_text(Control::first_time_label, "sampling");
    pass.display.set_text(Control::second_time_label, "pass 1");

    const CodingSetup setup = {settings,
                               {.uniform_mb_quant_flag = true},
                               pass.workers,
                               Quantisers(settings.base_matrices, settings.encoder_profile)};
    const float percent = sampling_percentage(settings.frames_to_encode());
    SampledPlan plan = {sweep_for_base_quantiser(pass, setup, percent), {}};
    warn_of_extreme(pass.session.reporter, plan.sweep.base_quant);
    plan.vbr1_plan = measure_for_plan(pass, setup, 2 * percent, plan.sweep.base_quant);
    show_time(pass.display, Control::first_time, pass.session.control.encode_clock() - start);
    return plan;
}

// In the ratios, or all at one step where the nearest sample's texture falls into the dead zone.
PictureQuants sampled_quants(const EncSettings& settings, const Sweep& sweep, const Gop& gop, float base) {
    const PictureQuants in_ratios = set_picture_quants(base, settings.quant_ratio_mode(), gop.decision.gop_ratio_index);
    // Pictures 30 to 44 have the end picture 45 and so the middle 37.
    const int middle = (gop.first_picture + gop.end_picture()) / 2;
    const SampleCurve& curve = sweep.curves[nearest_sample(sweep.positions, middle)];
    if (curve.exponent < steepness_at_one_step) return in_ratios;
    return at_one_step(in_ratios, base, curve.exponent, curve.type_shares);
}

}  // namespace

void one_pass_vbr(Pass& pass) {
    const EncSettings& settings = pass.settings;
    const SampledPlan plan = sample_source(pass);
    OnePassSteering steering(plan.sweep.base_quant);
    DecidedGops gops(pass);
    RateGuard guard(settings);
    // Reads the steering by reference, so that a GOP gets the base as steer left it after the GOP
    // before.
    const auto choose_quants = [&](const Gop& gop) {
        return sampled_quants(settings, plan.sweep, gop, steering.vbr1_base_quant);
    };
    const auto steer = [&](const Gop& gop) {
        // The loop brings stream_bits up to date before it calls this. The plan counts pictures
        // from 0, so a GOP of pictures 30 to 44 is held against entry 44.
        vbr1_adjust_quant(steering, pass.statistics.stream_bits, plan.vbr1_plan[gop.end_picture() - 1],
                          pass.frames_left() + gop.length(), settings.bitrate);
        // Joins the intake that read_ahead started during this GOP, before the loop takes the next
        // one.
        join_intake(gops);
    };
    // With a guard set, the loop codes its GOPs in turn and never overlaps them, so steer has
    // ended before choose_quants runs for the next GOP.
    run_gop_loop(pass, {.label = "1 pass VBR",
                        .time_field = Control::second_time,
                        .take_gop = [&](Gop& gop) { take_decided_gop(gops, gop); },
                        .read_ahead = [&] { start_read_ahead(gops); },
                        .choose_quants = choose_quants,
                        .guard = &guard,
                        .gop_accepted = steer});
}

}  // namespace movra
