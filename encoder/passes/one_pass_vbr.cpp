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

// A sample's I, P and B picture lie in the first three slots and are coded in the first three contexts.
void fetch_sample_frames(Session& session, int offset) {
    const auto fetch_sample_frame = [&](int distance, int slot) {
        session.control.checkpoint();
        fetch_frame(session.source, session.settings, session.settings.first_frame + offset + distance,
                    session.frame_ring.slots[slot].planes, 1, session.reporter);
    };
    fetch_sample_frame(0, 0);
    fetch_sample_frame(sample_b_distance, 2);
    fetch_sample_frame(sample_p_distance, 1);
}

// The bytes of a GOP like the sample at hand.
int code_sample(Session& session, const CodingSetup& setup, float base) {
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
    return estimated_gop_bytes(contexts[0].picture_bytes(), contexts[1].picture_bytes(), contexts[2].picture_bytes(),
                               session.settings.max_gop_length());
}

// Stage 1.
float sweep_for_base_quantiser(Pass& pass, const CodingSetup& setup, float percent) {
    const std::string status = "stage 1,    Q:  sweep";
    constexpr const char* turning_marks[] = {"  \\", "  |", "  /", "  --"};
    pass.display.set_text(Control::status_line, status);
    const std::vector<int> positions = vbr1_sample_positions(percent, pass.settings.frames_to_encode());
    std::array<int64_t, sweep_quantisers.size()> sweep_bytes{};
    int done = 0;
    for (int offset : positions) {
        fetch_sample_frames(pass.session, offset);
        for (size_t i = 0; i < sweep_bytes.size(); ++i)
            sweep_bytes[i] += code_sample(pass.session, setup, sweep_quantisers[i]);
        ++done;
        pass.display.set_bar(Control::progress_bar, 50 * done / std::ssize(positions));
        pass.display.set_text(Control::status_line, status + turning_marks[done % 4]);
    }
    return vbr1_base_quantiser(pass.settings, sweep_bytes, done);
}

// Stage 2.
std::vector<int64_t> measure_for_plan(Pass& pass, const CodingSetup& setup, float percent, float base) {
    pass.display.set_text(Control::status_line, "stage 2,    base Q: " + fixed_text(base, 8, 2));
    const std::vector<int> positions = vbr1_sample_positions(percent, pass.settings.frames_to_encode());
    std::vector<int> sample_sizes;
    for (int offset : positions) {
        fetch_sample_frames(pass.session, offset);
        sample_sizes.push_back(code_sample(pass.session, setup, base));
        pass.display.set_bar(Control::progress_bar, 50 + 50 * sample_sizes.size() / positions.size());
    }
    return vbr1_fit_model(pass.settings, positions, sample_sizes);
}

void warn_of_extreme(Reporter& reporter, float base) {
    if (base >= 1.5f && base <= 12.0f) return;
    const char* const text = base < 1.5f ? " very low Quantizer, please reconsider settings"
                                         : " very high Quantizer, please reconsider settings";
    reporter.display.set_text(Control::info_line, text);
    reporter.complain(text);
}

struct SampledPlan {
    float base_quant;
    std::vector<int64_t> vbr1_plan;
};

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
    const float base = sweep_for_base_quantiser(pass, setup, percent);
    warn_of_extreme(pass.session.reporter, base);
    SampledPlan plan = {base, measure_for_plan(pass, setup, 2 * percent, base)};
    show_time(pass.display, Control::first_time, pass.session.control.encode_clock() - start);
    return plan;
}

}  // namespace

void one_pass_vbr(Pass& pass) {
    const EncSettings& settings = pass.settings;
    const SampledPlan plan = sample_source(pass);
    OnePassSteering steering(plan.base_quant);
    DecidedGops gops(pass);
    RateGuard guard(settings);
    const auto choose_quants = [&](const Gop& gop) {
        return set_picture_quants(steering.vbr1_base_quant, settings.quant_ratio_mode(), gop.decision.gop_ratio_index);
    };
    const auto steer = [&](const Gop& gop) {
        vbr1_adjust_quant(steering, pass.statistics.stream_bits, plan.vbr1_plan[gop.end_picture() - 1],
                          pass.frames_left() + gop.length(), settings.bitrate);
        join_intake(gops);
    };
    run_gop_loop(pass, {.label = "1 pass VBR",
                        .time_field = Control::second_time,
                        .take_gop = [&](Gop& gop) { take_decided_gop(gops, gop); },
                        .choose_quants = choose_quants,
                        .guard = &guard,
                        .gop_accepted = steer});
}

}  // namespace movra
