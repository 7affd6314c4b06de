#include "encoder/passes/first_pass.h"

#include <cmath>
#include <vector>

#include "encoder/base/fields.h"
#include "encoder/base/numbers.h"
#include "encoder/passes/decided_gops.h"
#include "encoder/passes/gop_loop.h"
#include "encoder/passes/pass_database.h"
#include "encoder/passes/picture_scheduler.h"
#include "encoder/rate/gop_curve.h"

namespace movra {
namespace {

GopMode constant_quantiser_mode(std::string label, DecidedGops& gops) {
    const EncSettings& settings = gops.pass.settings;
    return {.label = std::move(label),
            .time_field = Control::first_time,
            .take_gop = [&](Gop& gop) { take_decided_gop(gops, gop); },
            .choose_quants =
                [&](const Gop&) { return constant_quants(settings.cq_value, settings.p_factor, settings.b_factor); },
            .gop_accepted = [&](const Gop&) { join_intake(gops); }};
}

// Where zones overlap, the last one holds.
float frame_zone_factor(const std::vector<Zone>& zones, int frame) {
    float factor = 1;
    for (const Zone& zone : zones) {
        if (frame >= zone.first_frame && frame <= zone.last_frame) factor = zone.bitrate_factor;
    }
    return factor;
}

void record_sizes(Session& session, const Gop& gop) {
    float zone_sum = 0;
    for (const PictureJob& job : gop.jobs) zone_sum += frame_zone_factor(session.settings.zones, job.source_frame);
    FirstPassSizes& sizes = session.first_pass_sizes;
    for (PictureSize size : gop.picture_sizes()) sizes.picture_size_log.push_back(size);
    sizes.gops.push_back({.gop_frame_count = gop.length(),
                          .gop_pass1_bits = static_cast<int>(gop.picture_bits()),
                          .gop_zone_factor = zone_sum / gop.length(),
                          .gop_ratio_index = gop.decision.gop_ratio_index,
                          .luma_sum = gop_luma_sum(session.frame_tables, gop)});
}

void show_lossless_size(const Pass& pass, int64_t records) {
    constexpr double gigabytes_per_record = lossless_record_size / (1000.0 * 1024 * 1024);
    const double plain_bytes = pass.statistics.frames_coded * 1.5 * pass.settings.geometry.luma_size;
    pass.display.set_text(Control::status_line,
                          "lossless file: " + fixed_text(records * gigabytes_per_record, 10, 3) + " GB (" +
                              integer_text(nint(records * lossless_record_size * 100 / plain_bytes), 4) + "%)");
}

// Codes the GOP's anchors again, with their vectors, at the coarser quantisers of the probe, and of its B pictures only
// the middle one: the others are taken to fall as it does. The GOP after it predicts from its last anchor as first
// coded.
void probe_gop(Session& session, const CodingSetup& setup, const Gop& gop) {
    const PictureQuants quants =
        set_picture_quants(probe_base_quantiser, session.settings.quant_ratio_mode(), gop.decision.gop_ratio_index);
    std::vector<PictureJob> probed, b_pictures;
    int64_t b_bits = 0;
    for (const PictureJob& job : gop.jobs) {
        (job.type == PictureType::b ? b_pictures : probed).push_back(job);
        if (job.type == PictureType::b) b_bits += job.context->picture_bits();
    }
    int64_t sample_bits = 0;
    if (!b_pictures.empty()) {
        probed.push_back(b_pictures[b_pictures.size() / 2]);
        sample_bits = probed.back().context->picture_bits();
    }
    for (PictureJob& job : probed) {
        job.first_attempt = false;
        job.quantiser_x1000 = nint(1000 * quants[job.type]);
    }
    ThreadContext& last_anchor = session.contexts[gop.length() - 1];
    const ThreadContext kept = last_anchor;
    code_pictures(setup, session.control, probed);
    int64_t probe_bits = 0;
    for (const PictureJob& job : probed) probe_bits += job.context->picture_bits();
    if (sample_bits > 0) {
        const double fall = static_cast<double>(probed.back().context->picture_bits()) / sample_bits;
        probe_bits += std::llround(fall * (b_bits - sample_bits));
    }
    session.first_pass_sizes.gops.back().gop_probe_bits = static_cast<int>(probe_bits);
    last_anchor = kept;
}

void measure_gops(Pass& pass) {
    DecidedGops gops(pass);
    RecordWriter dbs = dbs_writer(pass.session.files.dbs);
    GopMode mode = constant_quantiser_mode("pass 1", gops);
    mode.gop_accepted = [&](const Gop& gop) {
        record_sizes(pass.session, gop);
        dbs_write_gop(dbs, pass.settings, gop);
        join_intake(gops);
        if (pass.settings.lossless_flag) show_lossless_size(pass, gops.intake.lls_record_number());
    };
    mode.probe = [&](const CodingSetup& setup, Gop& gop) { probe_gop(pass.session, setup, gop); };
    run_gop_loop(pass, mode);
    dbs.flush_twice();
    finish_pass1_intake(gops.intake);
}

}  // namespace

void encode_pass1_gops(Pass& pass) {
    if (pass.flags.side_info_flag) return measure_gops(pass);
    DecidedGops gops(pass);
    run_gop_loop(pass, constant_quantiser_mode("CQ", gops));
}

void encode_cq_gops(Pass& pass) {
    DecidedGops gops(pass);
    RateGuard guard(pass.settings);
    GopMode mode = constant_quantiser_mode("CQ, MBR", gops);
    mode.guard = &guard;
    run_gop_loop(pass, mode);
}

}  // namespace movra
