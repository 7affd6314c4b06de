#include "encoder/passes/gop_loop.h"

#include <algorithm>
#include <array>
#include <list>
#include <optional>
#include <span>
#include <utility>

#include "encoder/base/numbers.h"
#include "encoder/coding/headers.h"
#include "encoder/coding/stream_writer.h"
#include "encoder/passes/frame_log.h"
#include "encoder/passes/picture_scheduler.h"
#include "encoder/passes/progress.h"

namespace movra {
namespace {

// The leading B pictures of an open GOP are predicted from the last anchor of the GOP before. It changes places with
// the spare context, where no picture can overwrite it, however often the new GOP is coded.
void load_picture_from_slot(std::vector<ThreadContext>& contexts, int anchor_context) {
    std::swap(contexts[anchor_context], contexts.back());
}

std::vector<PictureJob> picture_jobs(Session& session, const Gop& gop) {
    std::vector<PictureJob> jobs;
    const ThreadContext* anchor = &session.contexts.back();
    const ThreadContext* previous_anchor = nullptr;
    for (int i = 0; i < gop.length(); ++i) {
        const PictureType type = gop.tables.type(i);
        const int offset = gop.tables.display_offset(i);
        ThreadContext* const context = &session.contexts[offset];
        if (type != PictureType::b) previous_anchor = std::exchange(anchor, context);
        jobs.push_back({.source = &session.frame_ring.slot_of(gop.first_picture + offset),
                        .context = context,
                        .forward = type == PictureType::i ? nullptr : previous_anchor,
                        .backward = type == PictureType::b ? anchor : nullptr,
                        .type = type,
                        .temporal_reference = offset,
                        .source_frame = session.settings.first_frame + gop.first_picture + offset,
                        .pulldown_flags = gop.pulldown.picture_pulldown_flags[offset],
                        .quantiser_x1000 = nint(1000 * gop.quants[type])});
    }
    return jobs;
}

// Each picture whose non-intra matrix differs from that of the picture coded before it loads its own, the first against
// the sequence header's, which every GOP starts with. The intra matrix is the I picture's throughout.
void load_own_matrices(Gop& gop) {
    QuantMatrix in_force = gop.coded_matrices().nonintra_matrix;
    for (PictureJob& job : gop.jobs) {
        const QuantMatrix own = gop.coded_matrices(job.type).nonintra_matrix;
        job.loaded_nonintra_matrix = own != in_force ? std::optional(own) : std::nullopt;
        in_force = own;
    }
}

void prepare_gop(Pass& pass, const GopMode& mode, Gop& gop, int index, int first_picture) {
    gop.index = index;
    gop.first_picture = first_picture;
    mode.take_gop(gop);
    gop.quants = mode.choose_quants(gop);
    gop.jobs = picture_jobs(pass.session, gop);
    load_own_matrices(gop);
    const int frames_shown = pass.settings.pulldown_flag ? gop.pulldown.gop_start_field_count / 2 : gop.first_picture;
    gop.stream_header_bytes.clear();
    put_stream_headers(gop.stream_header_bytes, pass.settings, gop.coded_matrices(),
                       {frames_shown, gop.decision.closed});
}

void write_picture_log_lines(platform::TextFile& frame_log, const Gop& gop) {
    for (int i = 0; i < gop.length(); ++i) write_picture_log_line(frame_log, gop.first_picture + i, gop.jobs[i]);
}

// A picture coded into a spare context while the GOP before ends.
struct EarlyPicture {
    EarlyPicture(PictureJob& of, ThreadContext& spare) : job(of), context(*of.context) { job.context = &spare; }

    PictureJob& job;
    ThreadContext& context;  // its own
};

// Once the GOP before has ended.
void put_in_place(EarlyPicture& picture) {
    std::swap(*picture.job.context, picture.context);
    picture.job.context = &picture.context;
}

// Where nothing may reject a GOP and it keeps its quantiser tables, the next GOP's I picture and the P picture after
// it, which read nothing of this GOP, are coded while this GOP's last B pictures end, so that the pool doesn't drain
// between GOPs. What waits for all of a GOP's pictures is done one GOP later. The intake reads ahead only once the GOP
// before has ended, because it refills that GOP's slots.
bool overlaps_gops(const EncSettings& settings, const GopMode& mode) {
    return settings.smp_flag && settings.read_ahead_flag && !mode.guard && !settings.matrices_change();
}

// The first of two passes in profile best chooses its levels by the greedy walk, as profile normal does in its I
// pictures: the second pass chooses them anew, and at the first pass's fine step the trellis costs the most of all and
// tells the second pass next to nothing that the walk doesn't. The probe, whose sizes give the GOP's curve its slope,
// keeps the trellis.
Quantisers pass_quantisers(const EncSettings& settings, const PassFlags& pass, const QuantMatrices& matrices) {
    const bool walks = settings.encoder_profile == EncoderProfile::best && pass.side_info_flag;
    return Quantisers(matrices, walks ? LevelSearch::greedy : level_search_of(settings.encoder_profile));
}

// A picture type whose matrices differ from the I picture's codes over quantisers of its own.
std::optional<Quantisers> own_quantisers(const EncSettings& settings, const PassFlags& pass,
                                         const QuantMatrices& matrices, const QuantMatrices& own) {
    if (own == matrices) return {};
    return pass_quantisers(settings, pass, own);
}

// Profile normal's first pass of two takes its B pictures' levels from a dead zone: no picture predicts from them, and
// what reads them needs no walk: the decisions that the second pass may keep, and the GOP's size, which the probe
// scales to the walk's by some of them coded both ways. The walk was half of that pass's work on grain. Profile best's
// walks them still: its second pass refines the vectors that it restores, and one picture coded with those that its
// first coding starts from, not with those that it coded, scaled its GOPs wrongly, and reel lost 0.02 to 0.05 dB.
std::optional<Quantisers> pass_b_quantisers(const EncSettings& settings, const PassFlags& pass,
                                            const QuantMatrices& matrices, const QuantMatrices& own) {
    if (settings.encoder_profile == EncoderProfile::normal && pass.side_info_flag) return walkless_b_quantisers(own);
    return own_quantisers(settings, pass, matrices, own);
}

// Profile normal's first pass of two takes its P pictures' levels from profile fast's dead zone. What reads them needs
// no walk either: the pictures predicted from them, whose decisions the second pass may keep, and the GOP's size, which
// the probe scales to the walk's by P pictures coded both ways. The walk coded the panned still's P pictures 1.30-1.45
// times as large as the B pictures' wider dead zone, and the decisions made against those coarser anchors cost it 0.05
// to 0.07 dB; with this one 1.10-1.16 times, and 0.00 to 0.02 dB. Its I pictures walk still: coding one once more by
// the walk, to size it, cost more than its walk, and reel and the interlaced clip took 1.4-2.1 % more instructions.
std::optional<Quantisers> pass_p_quantisers(const EncSettings& settings, const PassFlags& pass,
                                            const QuantMatrices& matrices, const QuantMatrices& own) {
    if (settings.encoder_profile == EncoderProfile::normal && pass.side_info_flag) {
        return Quantisers(own, LevelSearch::none);
    }
    return own_quantisers(settings, pass, matrices, own);
}

// Those of all a GOP's pictures, by the matrices of each type.
void set_quantisers(CodingSetup& setup, const PassFlags& pass, const std::array<QuantMatrices, 3>& matrices) {
    const auto& [i, p, b] = matrices;
    setup.quantisers = pass_quantisers(setup.settings, pass, i);
    setup.p_quantisers = pass_p_quantisers(setup.settings, pass, i, p);
    setup.b_quantisers = pass_b_quantisers(setup.settings, pass, i, b);
}

// What the loop's GOPs share.
struct GopLoop {
    Pass& pass;
    const GopMode& mode;
    Progress progress;
    StreamWriter stream;
    CodingSetup setup;
    std::array<QuantMatrices, 3> matrices;  // those of the setup's quantisers, of the I, P and B pictures
    int gop_count = 0;
    int frames_taken = 0;  // those of the GOPs taken so far
};

void take_gop(GopLoop& loop, Gop& gop) { prepare_gop(loop.pass, loop.mode, gop, loop.gop_count++, loop.frames_taken); }

// Once all its pictures have ended.
void finish_gop(GopLoop& loop, Gop& gop) {
    Pass& pass = loop.pass;
    Session& session = pass.session;
    if (pass.flags.writing_pass_flag) stream_write_gop(loop.stream, gop.stream_header_bytes, gop.jobs);
    count_gop(pass.statistics, gop, pass.settings.frame_rate);
    pass.statistics.stream_bits = loop.stream.stream_bits;
    loop.mode.gop_accepted(gop);
    show_progress(loop.progress, pass, gop);
    if (session.gop_observer) session.gop_observer(gop);
    if (loop.mode.probe) loop.mode.probe(loop.setup, gop);
    load_picture_from_slot(session.contexts, gop.length() - 1);
}

void code_gops_in_turn(GopLoop& loop) {
    Pass& pass = loop.pass;
    const EncSettings& settings = pass.settings;
    for (Gop gop; loop.frames_taken < settings.frames_to_encode(); loop.frames_taken = gop.end_picture()) {
        take_gop(loop, gop);
        loop.mode.read_ahead();
        time_gop_start(loop.progress, pass, gop.length());
        const std::array matrices = {gop.coded_matrices(PictureType::i), gop.coded_matrices(PictureType::p),
                                     gop.coded_matrices(PictureType::b)};
        if (matrices != loop.matrices) {
            loop.matrices = matrices;
            set_quantisers(loop.setup, pass.flags, matrices);
        }

        if (loop.mode.guard) {
            code_gop_within_limits(pass, *loop.mode.guard, loop.setup, gop);
            if (settings.frame_log_flag) write_picture_log_lines(pass.session.files.frame_log, gop);
        } else {
            code_pictures(loop.setup, pass.session.control, gop.jobs);
        }
        finish_gop(loop, gop);
    }
}

void code_gops_overlapped(GopLoop& loop) {
    Session& session = loop.pass.session;
    Gop gop, previous;
    std::list<Batch> previous_b_pictures;  // after `previous`, so that they end before their jobs go
    for (; loop.frames_taken < loop.pass.settings.frames_to_encode(); loop.frames_taken = previous.end_picture()) {
        take_gop(loop, gop);
        const std::span<PictureJob> jobs(gop.jobs);
        const int p_position =
            static_cast<int>(std::ranges::find(jobs, PictureType::p, &PictureJob::type) - jobs.begin());
        std::vector<EarlyPicture> early = {{jobs[0], session.contexts.end()[-2]}};
        if (p_position < gop.length()) {
            early.push_back({jobs[p_position], session.contexts.end()[-3]});
            jobs[p_position].forward = jobs[0].context;
        }
        for (EarlyPicture& picture : early) code_pictures(loop.setup, session.control, std::span(&picture.job, 1));
        if (gop.index > 0) {
            wait_for_pictures(previous_b_pictures);
            previous_b_pictures.clear();
            finish_gop(loop, previous);
        }
        loop.mode.read_ahead();
        for (EarlyPicture& picture : early) put_in_place(picture);
        if (early.size() > 1) jobs[p_position].forward = jobs[0].context;
        time_gop_start(loop.progress, loop.pass, gop.length());
        previous_b_pictures =
            start_pictures(loop.setup, session.control, jobs.subspan(1, std::min(p_position, gop.length()) - 1));
        if (p_position < gop.length())
            previous_b_pictures.splice(previous_b_pictures.end(),
                                       start_pictures(loop.setup, session.control, jobs.subspan(p_position + 1)));
        std::swap(gop, previous);
    }
    wait_for_pictures(previous_b_pictures);
    previous_b_pictures.clear();
    if (loop.gop_count > 0) finish_gop(loop, previous);
}

}  // namespace

void run_gop_loop(Pass& pass, const GopMode& mode) {
    const EncSettings& settings = pass.settings;
    show_pass_start(pass, mode.label, mode.guard != nullptr);
    GopLoop loop = {
        .pass = pass,
        .mode = mode,
        .progress = Progress(pass.session.control),
        .stream = StreamWriter(pass.session.files.output, pass.workers),
        .setup = {settings, pass.flags, pass.workers, pass_quantisers(settings, pass.flags, settings.base_matrices)},
        .matrices = {settings.base_matrices, settings.base_matrices, settings.base_matrices}};
    set_quantisers(loop.setup, pass.flags, loop.matrices);
    overlaps_gops(settings, mode) ? code_gops_overlapped(loop) : code_gops_in_turn(loop);

    if (pass.flags.writing_pass_flag) finish_stream(loop.stream, settings.seq_end_code_flag);
    pass.statistics.stream_bits = loop.stream.stream_bits;
    show_time(pass.display, mode.time_field, loop.progress.clock);
}

}  // namespace movra
