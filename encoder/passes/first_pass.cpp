#include "encoder/passes/first_pass.h"

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "encoder/base/fields.h"
#include "encoder/base/numbers.h"
#include "encoder/motion/estimation.h"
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
            .read_ahead = [&] { start_read_ahead(gops); },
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

// What the probe codes of a GOP, copied: while it runs, the next GOP is coded into the session's contexts and the
// intake reads the frames after it into the ring.
struct ProbedPicture {
    explicit ProbedPicture(const Geometry& geometry) : source(geometry) {}

    RingSlot source;
    std::vector<MacroblockRecord> macroblocks;  // with the vectors of its first coding
    FCodes f_codes;
    PictureJob job;
};

// A picture that the probe codes once more as the second pass codes it at the first pass's step.
struct WalkedSample {
    int index = 0;            // in the probe's pictures
    int quantiser_x1000 = 0;  // as first coded
    int forward = -1;         // in the probe's copies of the first pass's anchors; -1 for none
    int backward = -1;
    int64_t bits = 0;       // as first coded
    int64_t type_bits = 0;  // of all the GOP's pictures of its type, as first coded
    int64_t walked_bits = 0;
};

// What the probe has walked of one type of picture: P or B.
struct WalkedType {
    int64_t unwalked_bits = 0;  // of the GOP's pictures of the type as first coded, where none of them is walked
    int64_t bits = 0;           // of those walked so far, as first coded
    int64_t walked_bits = 0;    // of those walked so far, as walked
};

// A picture grows by the walk about as much in one GOP as in the next of a scene (measured at 4,000 kbit/s over 360
// frames, P and B pictures: grain 1.040-1.043 and 1.122-1.136 times, the interlaced clip 0.995-1.004 and 1.040-1.067,
// the panned still 1.10-1.16 and 1.10-1.24), and walking one of each type in every GOP cost 0.8 to 1.3 % of a two-pass
// run's instructions for each type on reel, grain and the interlaced clip. The first GOP with pictures of the type and
// every fourth walk one; the others take the growth of all those walked so far.
constexpr int walked_gop_period = 4;

// Of the B pictures, the probe codes only the middle one, just after its backward anchor; the others are taken to fall
// as it does.
//
// Where the first pass takes its P and B pictures' levels from a dead zone, the probe first codes the middle B picture
// and the P picture after it once more at the first pass's step, against the first pass's anchors, as the second pass
// codes them there: by the walk, with the decisions of their first coding, in some GOPs (see `walked_gop_period`). The
// GOP's pictures of each type are taken to be as much larger as that one is. Measured at the first pass's step by the
// dead zone and at the probe's as the second pass codes, the curve of the interlaced clip fell too slowly, and its GOPs
// planned past the probe came out 5-9 % under their plan. Decided again by trials, as the first pass decides, the B
// picture cost reel more than the dead zone saved.
struct Probe {
    explicit Probe(const Geometry& geometry) : geometry(geometry), contexts(3, ThreadContext(geometry)) {
        contexts[2].recon_planes = {};
    }

    const Geometry& geometry;
    // The anchors take the first two in turn; the second holds, before the first anchor, the last anchor of the GOP
    // before, as first coded. The B picture has the third, and no reconstruction.
    std::vector<ThreadContext> contexts;
    // The walked samples' references, as first coded, and the contexts they were copied from; made where the first
    // pass doesn't walk.
    std::vector<ThreadContext> first_pass_anchors;
    std::vector<const ThreadContext*> first_pass_anchor_sources;
    std::vector<ProbedPicture> pictures;  // in coding order, the first `picture_count`
    int picture_count = 0;
    std::optional<CodingSetup> setup;
    bool beyond_usual_step = false;         // where the plan is expected to code
    std::optional<CodingSetup> walk_setup;  // where the first pass didn't walk: its own quantisers
    std::vector<WalkedSample> walked_samples;
    std::array<WalkedType, 2> walked_types;  // P, B
    int64_t b_bits = 0;                      // of all its B pictures as first coded
    int64_t sample_bits = 0;                 // of the middle one
    int gop_entry = 0;                       // in the first pass's sizes
    int64_t probe_bits = 0;
    ProbedTotals totals;
    std::optional<Batch> running;  // last, so that it ends before what it works on
};

void copy_picture(ProbedPicture& picture, const PictureJob& job, int quantiser_x1000) {
    picture.source = *job.source;
    picture.macroblocks = job.context->macroblocks;
    picture.f_codes = job.context->f_codes;
    picture.job = job;
    picture.job.first_attempt = false;
    picture.job.quantiser_x1000 = quantiser_x1000;
}

// The GOP's anchors and the sampled B picture, each copied by a thread of its own: the loop's thread waits for the
// copies, since the GOP after overwrites their contexts and the intake their frames, and the pool has nothing else
// to do then. Copied on the loop's thread alone, they took 0.6-0.8 ms of each GOP with the pool idle; shared, 0.35.
void add_pictures(Probe& probe, const std::vector<const PictureJob*>& jobs, const PictureQuants& quants,
                  Workers& workers) {
    probe.picture_count = static_cast<int>(jobs.size());
    while (std::ssize(probe.pictures) < probe.picture_count) probe.pictures.emplace_back(probe.geometry);
    Batch(workers, Urgency::intake, probe.picture_count, [&](int i) {
        copy_picture(probe.pictures[i], *jobs[i], nint(1000 * quants[jobs[i]->type]));
    }).wait();
}

// Coarser than the first pass, profile normal's probe takes its levels from the dead zone, as profile fast does: the
// walk there cost nearly half of the probe for sizes that tell the GOP's curve no more. Finer, where the walk drops
// many of the small levels that the dead zone keeps, the dead zone's sizes overstate what the second pass spends (a
// still under light noise at 4,000 kbit/s ended 1.3 % over its size), and the probe walks. Profile best's probe keeps
// the trellis, whose sizes it needs.
Quantisers probe_quantisers(const EncSettings& settings, const QuantMatrices& matrices, float base) {
    const LevelSearch search = level_search_of(settings.encoder_profile);
    const bool dead_zone = search == LevelSearch::greedy && base >= settings.cq_value;
    return Quantisers(matrices, dead_zone ? LevelSearch::none : search);
}

// The probe's copy of the first pass's reconstruction of the anchor, made once a GOP.
int first_pass_anchor(Probe& probe, const ThreadContext* anchor, int& kept) {
    if (!anchor) return -1;
    for (int i = 0; i < kept; ++i) {
        if (probe.first_pass_anchor_sources[i] == anchor) return i;
    }
    if (kept == std::ssize(probe.first_pass_anchors)) {
        probe.first_pass_anchors.emplace_back(probe.geometry);
        probe.first_pass_anchor_sources.push_back(nullptr);
    }
    probe.first_pass_anchors[kept].recon_planes = anchor->recon_planes;
    probe.first_pass_anchor_sources[kept] = anchor;
    return kept++;
}

// The sample, unless the GOP's pictures of its type take the growth of those walked before.
const PictureJob* walked_or_none(Probe& probe, const Gop& gop, const PictureJob* sample, int gop_index) {
    if (!sample) return nullptr;
    WalkedType& walked = probe.walked_types[sample->type == PictureType::b];
    if (walked.bits == 0 || gop_index % walked_gop_period == 0) return sample;
    for (const PictureJob& job : gop.jobs) {
        if (job.type == sample->type) walked.unwalked_bits += job.context->picture_bits();
    }
    return nullptr;
}

// The middle B picture and the P picture after it, or the middle one where there is none: a P picture whose forward
// anchor the B picture shares needs no copy of its own.
void add_walked_samples(Probe& probe, const Gop& gop, bool p_dead_zone, const PictureJob* b_sample, int gop_index) {
    std::vector<const PictureJob*> p_pictures;
    const PictureJob* p_sample = nullptr;
    for (const PictureJob& job : gop.jobs) {
        if (job.type != PictureType::p || !p_dead_zone) continue;
        p_pictures.push_back(&job);
        if (b_sample && job.context == b_sample->backward) p_sample = &job;
    }
    if (!p_sample && !p_pictures.empty()) p_sample = p_pictures[p_pictures.size() / 2];
    for (WalkedType& walked : probe.walked_types) walked.unwalked_bits = 0;
    int kept = 0;
    for (const PictureJob* sample :
         {walked_or_none(probe, gop, p_sample, gop_index), walked_or_none(probe, gop, b_sample, gop_index)}) {
        if (!sample) continue;
        WalkedSample& walked = probe.walked_samples.emplace_back();
        for (int i = 0; i < probe.picture_count; ++i) {
            if (probe.pictures[i].job.source_frame == sample->source_frame) walked.index = i;
        }
        walked.quantiser_x1000 = sample->quantiser_x1000;
        walked.forward = first_pass_anchor(probe, sample->forward, kept);
        walked.backward = first_pass_anchor(probe, sample->backward, kept);
        walked.bits = sample->context->picture_bits();
        for (const PictureJob& job : gop.jobs) {
            if (job.type == sample->type) walked.type_bits += job.context->picture_bits();
        }
    }
}

// Takes copies of what the probe of the GOP needs, on the loop's thread.
void prepare_probe(Probe& probe, Session& session, const CodingSetup& setup, const Gop& gop) {
    const EncSettings& settings = session.settings;
    GopSize& size = session.first_pass_sizes.gops.back();
    const float base = next_probe_base(probe.totals, size, settings.cq_value, settings.bitrate / settings.frame_rate);
    size.gop_probe_base = base;
    const PictureQuants quants =
        probes_at_one_step(base, settings.cq_value)
            ? constant_quants(base, settings.p_factor, settings.b_factor)
            : set_picture_quants(base, settings.quant_ratio_mode(), gop.decision.gop_ratio_index);
    std::vector<const PictureJob*> b_pictures;
    for (const PictureJob& job : gop.jobs) {
        if (job.type == PictureType::b) b_pictures.push_back(&job);
    }
    const PictureJob* const sample = b_pictures.empty() ? nullptr : b_pictures[b_pictures.size() / 2];
    std::vector<const PictureJob*> probed;
    probe.b_bits = 0;
    for (const PictureJob& job : gop.jobs) {
        if (job.type == PictureType::b) probe.b_bits += job.context->picture_bits();
        if (job.type != PictureType::b || &job == sample) probed.push_back(&job);
    }
    add_pictures(probe, probed, quants, setup.workers);
    probe.sample_bits = sample ? sample->context->picture_bits() : 0;
    probe.walk_setup.reset();
    probe.walked_samples.clear();
    if (setup.p_quantisers || setup.b_quantisers) {
        add_walked_samples(probe, gop, setup.p_quantisers.has_value(), setup.b_quantisers ? sample : nullptr,
                           static_cast<int>(session.first_pass_sizes.gops.size()) - 1);
        PassFlags walk_pass = setup.pass;
        walk_pass.side_info_flag = false;
        walk_pass.reconstruct_b_pictures = false;
        walk_pass.current_pass = 2;  // keeps the decisions
        probe.walk_setup.emplace(setup.settings, walk_pass, setup.workers, setup.quantisers);
    }
    const ThreadContext& spare = session.contexts.back();
    for (int i = 0; i < probe.picture_count; ++i) {
        if (probe.pictures[i].job.forward == &spare) probe.contexts[1].recon_planes = spare.recon_planes;
    }
    PassFlags pass = setup.pass;
    pass.side_info_flag = false;  // the records of the GOP's first coding stand
    pass.reconstruct_b_pictures = false;
    // Beyond its usual step the probe codes as the second pass will there, from the first pass's decisions: decided
    // as the first pass decides, at the probe's step, film grain cost far less than the second pass then spent.
    probe.beyond_usual_step = base > probe_base_quantiser;
    if (probe.beyond_usual_step) pass.current_pass = 2;
    probe.setup.emplace(setup.settings, pass, setup.workers, probe_quantisers(settings, gop.matrices, base));
    probe.gop_entry = static_cast<int>(session.first_pass_sizes.gops.size()) - 1;
}

// What the picture's first coding left in its context. What the first pass takes from the source, the second has from
// the pass database.
void restore_first_coding(const ProbedPicture& picture, ThreadContext& context) {
    context.macroblocks = picture.macroblocks;
    context.f_codes = picture.f_codes;
    context.interlaced = picture.source.picture_record.interlaced_picture;
    context.alternate_scan = picture.source.picture_record.alternate_scan_picture;
}

// Codes the sample at the first pass's step by the walk, against the first pass's anchors, with the motion and the
// direction that its first coding chose, as the second pass restores them. With those of the estimate, which the
// probe's other codings keep, the B picture came out larger than the second pass codes it, and reel lost 0.05 to 0.07
// dB. A macroblock of a B picture first coded intra has no vectors; should it be predicted, it is still.
int64_t walked_sample_bits(Probe& probe, const WalkedSample& sample, const RunControl& control) {
    ProbedPicture& picture = probe.pictures[sample.index];
    PictureJob job = picture.job;
    job.source = &picture.source;
    job.context = &probe.contexts[2];
    job.forward = sample.forward < 0 ? nullptr : &probe.first_pass_anchors[sample.forward];
    job.backward = sample.backward < 0 ? nullptr : &probe.first_pass_anchors[sample.backward];
    job.quantiser_x1000 = sample.quantiser_x1000;
    job.referenced = false;
    restore_first_coding(picture, *job.context);
    for (MacroblockRecord& record : job.context->macroblocks) {
        record.fwd_halfpel = record.side_fwd_halfpel;
        record.bwd_halfpel = record.side_bwd_halfpel;
        record.saved_direction = record.direction == Direction{} ? Direction{true, true} : record.direction;
    }
    code_pictures(*probe.walk_setup, control, std::span(&job, 1));
    return job.context->picture_bits();
}

void run_probe(Probe& probe, const RunControl& control) {
    for (WalkedSample& sample : probe.walked_samples) sample.walked_bits = walked_sample_bits(probe, sample, control);
    int anchors = 0;
    int64_t bits = 0, sampled_bits = 0;
    for (int i = 0; i < probe.picture_count; ++i) {
        ProbedPicture& picture = probe.pictures[i];
        PictureJob& job = picture.job;
        const bool b_picture = job.type == PictureType::b;
        job.source = &picture.source;
        job.context = &probe.contexts[b_picture ? 2 : anchors % 2];
        job.forward = job.type == PictureType::i ? nullptr : &probe.contexts[(anchors + (b_picture ? 0 : 1)) % 2];
        job.backward = b_picture ? &probe.contexts[(anchors + 1) % 2] : nullptr;
        restore_first_coding(picture, *job.context);
        // Beyond its usual step the plan codes where the probe does, and where the second pass searches the vectors
        // again there, so does the probe. At the usual step the plan may code anywhere from the first pass's step on,
        // and mostly keeps the first pass's vectors: searched there, a short noisy clip coding at codes 5 to 6 came
        // out 4.7 % over its size. Profile fast's probe keeps them everywhere: searching again cost its run on film
        // grain 7 % more instructions at 2,000 kbit/s, for sizes at most 0.2 % nearer the asked ones and a
        // hundredth of a dB or less.
        const EncSettings& settings = probe.setup->settings;
        job.first_attempt = probe.beyond_usual_step && settings.encoder_profile != EncoderProfile::fast &&
                            searches_vectors_again(settings, job.quantiser_x1000 / 1000.0f);
        job.referenced = i + 1 < probe.picture_count;
        code_pictures(*probe.setup, control, std::span(&job, 1));
        bits += job.context->picture_bits();
        if (b_picture) sampled_bits = job.context->picture_bits();
        if (!b_picture) ++anchors;
    }
    if (probe.sample_bits > 0) {
        const double fall = static_cast<double>(sampled_bits) / probe.sample_bits;
        bits += std::llround(fall * (probe.b_bits - probe.sample_bits));
    }
    probe.probe_bits = bits;
}

// Codes the GOP's anchors again, with their vectors, at the probe's quantisers, alongside the GOPs after it. The GOP
// after it predicts from its last anchor as first coded.
void start_probe(Probe& probe, Session& session, const CodingSetup& setup, const Gop& gop) {
    prepare_probe(probe, session, setup, gop);
    probe.running.emplace(setup.workers, Urgency::probe, 1,
                          [&probe, &session](int) { run_probe(probe, session.control); });
}

// Throws the probe's Failure.
void finish_probe(Probe& probe, Session& session) {
    if (!probe.running) return;
    probe.running->wait();
    probe.running.reset();
    GopSize& gop = session.first_pass_sizes.gops[probe.gop_entry];
    gop.gop_probe_bits = static_cast<int>(probe.probe_bits);
    for (const WalkedType& walked : probe.walked_types) {
        if (walked.unwalked_bits == 0) continue;
        const double growth = static_cast<double>(walked.walked_bits) / walked.bits;
        gop.gop_pass1_bits += static_cast<int>(std::llround((growth - 1) * walked.unwalked_bits));
    }
    for (const WalkedSample& sample : probe.walked_samples) {
        const double growth = static_cast<double>(sample.walked_bits) / sample.bits;
        gop.gop_pass1_bits += static_cast<int>(std::llround((growth - 1) * sample.type_bits));
        WalkedType& walked = probe.walked_types[probe.pictures[sample.index].job.type == PictureType::b];
        walked.bits += sample.bits;
        walked.walked_bits += sample.walked_bits;
    }
    add_probed_gop(probe.totals, gop, session.settings.cq_value);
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
    Probe probe(pass.settings.geometry);
    mode.probe = [&](const CodingSetup& setup, Gop& gop) {
        finish_probe(probe, pass.session);
        start_probe(probe, pass.session, setup, gop);
    };
    run_gop_loop(pass, mode);
    finish_probe(probe, pass.session);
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
