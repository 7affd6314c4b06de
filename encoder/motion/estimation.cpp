#include "encoder/motion/estimation.h"

#include <algorithm>
#include <cstdlib>

#include "encoder/base/quantiser_scale.h"
#include "encoder/motion/blocks.h"
#include "encoder/motion/compensation_kernels.h"
#include "encoder/motion/refinement.h"
#include "encoder/motion/sad_kernels.h"
#include "encoder/motion/search.h"
#include "encoder/motion/vectors.h"

namespace movra {
namespace {

// Profile best records its vectors unrefined and refines them again in the second pass, on the final references.
bool refines_twice(const EncSettings& settings) { return settings.encoder_profile == EncoderProfile::best; }

// The other profiles refine their recorded vectors again where the second pass codes a good deal finer than the
// first.
bool refines_again(const EncSettings& settings, const PictureJob& job) {
    return refines_twice(settings) || refines_first_pass_vectors(job.quantiser_x1000 / 1000.0f, settings.cq_value);
}

// Where the first pass chose one side of a B macroblock, the other's vector is none. Half a sample around it seldom
// predicts better than no motion until the step is half the first pass's or finer; the choice between the two sides
// pays at any step.
bool refines_chosen_side_only(const EncSettings& settings, const PictureJob& job, const MacroblockRecord& record) {
    return !refines_twice(settings) && !record.direction.use_bidirectional() &&
           !halves_first_pass_step(job.quantiser_x1000 / 1000.0f, settings.cq_value);
}

// The luma planes that estimating a picture reads at every macroblock, or null: the source, and the references that
// its search starts from at no motion. The estimate is the first to read the source since the intake, long before:
// without asking ahead, its copy of the source block took eight times its share of instructions in time.
struct ReadPlanes {
    const uint8_t* source = nullptr;
    const uint8_t* forward = nullptr;
    const uint8_t* backward = nullptr;
};

// Calls `estimate(index, position)` in raster order, over macroblock rows first..end-1. Each call is preceded by
// asking for the block of the macroblock `prefetched_ahead` on in each plane of `read`.
void for_each_macroblock(const Geometry& geometry, auto estimate, int first_row, int end_row,
                         const ReadPlanes& read = {}) {
    int index = first_row * geometry.mb_width;
    for (int y = 16 * first_row; y < std::min(geometry.frame_height, 16 * end_row); y += 16) {
        for (int x = 0; x < geometry.frame_width; x += 16) {
            const int ahead = index + prefetched_ahead;
            if (read.source && ahead < geometry.mb_count) {
                const ptrdiff_t offset = geometry.mb_offset(0, geometry.mb_position(ahead));
                prefetch_rows<16>(read.source + offset, geometry.frame_width);
                if (read.forward) prefetch_rows<16>(read.forward + offset, geometry.frame_width);
                if (read.backward) prefetch_rows<16>(read.backward + offset, geometry.frame_width);
            }
            estimate(index++, Position{x, y});
        }
    }
}

void for_each_macroblock(const Geometry& geometry, auto estimate, const ReadPlanes& read = {}) {
    for_each_macroblock(geometry, estimate, 0, geometry.mb_height, read);
}

Block16 source_block(const EncSettings& settings, const PictureJob& job, Position at) {
    const int stride = settings.geometry.frame_width;
    Block16 block;
    interpolate(compensation_kernels(settings.simd_level).luma.to_block,
                sample_at(job.source->planes.luma(), stride, at), stride, {}, block.data());
    return block;
}

// A full-pel vector, and its SAD where that is known.
struct Found {
    MotionVector vector;
    int sad;
};

// Searching again in the second pass, the search takes the small pattern only, from the neighbours' vectors as
// found again, and keeps the macroblock's own vector from the first pass where that matches better. On film grain the
// whole pattern's wider walk found nothing that these two miss, for 1.7 times the search's instructions.
Found fullpel_vector(const EncSettings& settings, const ThreadContext& reference, PictureType type,
                     const Block16& current_block, const CandidateSet& candidates, bool again, MotionVector kept) {
    const SearchKernels& kernels = search_kernels(settings.simd_level);
    const auto search = settings.encoder_profile == EncoderProfile::fast ? kernels.search_fullpel_fast
                        : again                                          ? kernels.search_fullpel_small
                                                                         : kernels.search_fullpel;
    const SearchTarget target = {settings.geometry, reference.recon_planes.luma(), current_block};
    const fullpel::Match best = search(target, type, candidates);
    const Position origin = candidates.zero;
    const MotionVector found = motion_vector(std::clamp(best.at.x - origin.x, -max_fullpel_x, max_fullpel_x),
                                             std::clamp(best.at.y - origin.y, -max_fullpel_y, max_fullpel_y));
    // A vector held within the limits no longer points where the SAD was measured.
    const Found searched = {found, displaced(origin, found) == best.at ? best.sad : unknown_sad};
    if (!again || kept == found || !is_inside(settings.geometry, displaced(origin, kept))) return searched;
    const auto sad = [&](MotionVector vector) {
        const Position at = displaced(origin, vector);
        return sad_kernels(settings.simd_level)
            .sad_16x16(sample_at(target.reference, settings.geometry.frame_width, at), settings.geometry.frame_width,
                       current_block);
    };
    const int kept_sad = sad(kept), found_sad = searched.sad == unknown_sad ? sad(found) : searched.sad;
    return kept_sad < found_sad ? Found{kept, kept_sad} : Found{found, found_sad};
}

MotionVector side_vector(const EncSettings& settings, MotionVector fullpel, MotionVector halfpel) {
    return refines_twice(settings) ? doubled(fullpel) : halfpel;
}

void search_p_macroblock(const EncSettings& settings, const PictureJob& job, int index, Position at, bool again) {
    MacroblockRecord& record = job.context->macroblocks[index];
    const Block16 current_block = source_block(settings, job, at);
    const CandidateSet candidates = p_motion_candidates(settings.geometry, *job.context, *job.forward, index, at);
    const Found forward =
        fullpel_vector(settings, *job.forward, PictureType::p, current_block, candidates, again, record.fwd_fullpel);
    record.fwd_fullpel = forward.vector;
    refine_p_halfpel(settings, job, at, current_block, {.forward = forward.sad}, record);
    record.side_fwd_halfpel = side_vector(settings, record.fwd_fullpel, record.fwd_halfpel);
}

// Profile fast predicts a B macroblock from one side. Where the forward match leaves less than one and a half samples'
// difference a sample, a backward one could beat it by too little to matter, so its search is spared: the neighbours'
// mean stands for it, measured there alone against the forward match refined. The reel's and film grain's streams came
// out within 0.01 dB; spared up to twice a sample's difference, the reel's at 4,000 kbit/s lost 0.03.
constexpr int near_perfect_sad = 384;

bool spares_backward_search(const EncSettings& settings, const Found& forward, bool again) {
    return settings.encoder_profile == EncoderProfile::fast && !again && forward.sad != unknown_sad &&
           forward.sad < near_perfect_sad;
}

void search_b_macroblock(const EncSettings& settings, const PassFlags& pass, const PictureJob& job, int index,
                         Position at, bool again) {
    MacroblockRecord& record = job.context->macroblocks[index];
    const Block16 current_block = source_block(settings, job, at);
    const auto [forward, backward] = b_motion_candidates(settings.geometry, *job.context, index, at);
    const Found forward_found =
        fullpel_vector(settings, *job.forward, PictureType::b, current_block, forward, again, record.fwd_fullpel);
    record.fwd_fullpel = forward_found.vector;
    if (spares_backward_search(settings, forward_found, again)) {
        record.bwd_fullpel = motion_vector(backward.mean.x - at.x, backward.mean.y - at.y);
        record.direction = {.use_forward = true};
        refine_b_chosen_halfpel(settings, job, at, current_block, record);
    } else {
        const Found backward_found =
            fullpel_vector(settings, *job.backward, PictureType::b, current_block, backward, again, record.bwd_fullpel);
        record.bwd_fullpel = backward_found.vector;
        refine_b_halfpel(settings, pass, job, at, current_block, {forward_found.sad, backward_found.sad}, record);
    }
    record.side_fwd_halfpel = side_vector(settings, record.fwd_fullpel, record.fwd_halfpel);
    record.side_bwd_halfpel = side_vector(settings, record.bwd_fullpel, record.bwd_halfpel);
}

// Far coarser than the first pass, profile fast decides again whether to predict what the first pass coded intra,
// which has no vectors recorded, and searches them too.
bool searches_again(const EncSettings& settings, const PictureJob& job, bool intra) {
    const float quantiser = job.quantiser_x1000 / 1000.0f;
    return searches_vectors_again(settings, quantiser) || (settings.encoder_profile == EncoderProfile::fast && intra &&
                                                           far_coarser_than_first_pass(quantiser, settings.cq_value));
}

// The planes that estimating a picture reads at every macroblock where its search or its refinement reads every
// macroblock's block; else none.
ReadPlanes planes_read(const EncSettings& settings, const PassFlags& pass, const PictureJob& job) {
    const bool read = pass.current_pass == 1 || searches_vectors_again(settings, job.quantiser_x1000 / 1000.0f) ||
                      refines_again(settings, job);
    if (!read) return {};
    return {job.source->planes.luma(), job.forward->recon_planes.luma(),
            job.type == PictureType::b ? job.backward->recon_planes.luma() : nullptr};
}

// The whole-sample vectors are set in every macroblock, since a search takes those of its neighbours and, in a P
// picture, of the reference as candidates.
void restore_p_macroblock(const EncSettings& settings, const PictureJob& job, int index, Position at) {
    MacroblockRecord& record = job.context->macroblocks[index];
    record.fwd_halfpel = record.side_fwd_halfpel;
    record.fwd_fullpel = halved(record.fwd_halfpel);
    if (searches_again(settings, job, record.intra)) return search_p_macroblock(settings, job, index, at, true);
    if (!refines_again(settings, job)) return;
    refine_p_halfpel(settings, job, at, source_block(settings, job, at), {}, record);
}

void restore_b_macroblock(const EncSettings& settings, const PassFlags& pass, const PictureJob& job, int index,
                          Position at) {
    MacroblockRecord& record = job.context->macroblocks[index];
    record.fwd_halfpel = record.side_fwd_halfpel;
    record.bwd_halfpel = record.side_bwd_halfpel;
    record.fwd_fullpel = halved(record.fwd_halfpel);
    record.bwd_fullpel = halved(record.bwd_halfpel);
    if (searches_again(settings, job, record.intra)) return search_b_macroblock(settings, pass, job, index, at, true);
    // A macroblock that the first pass coded intra has no vectors. Should the second pass predict it, it is still.
    if (record.direction == Direction{}) record.direction = {true, true};
    if (!refines_again(settings, job)) return;
    const Block16 current_block = source_block(settings, job, at);
    if (refines_chosen_side_only(settings, job, record))
        return refine_b_chosen_halfpel(settings, job, at, current_block, record);
    refine_b_halfpel(settings, pass, job, at, current_block, {}, record);
}

// Every macroblock counts, whether or not it will be coded with that vector.
FCode f_code_of(const ThreadContext& context, MotionVector MacroblockRecord::*vector) {
    int largest_x = 0, largest_y = 0;
    for (const MacroblockRecord& record : context.macroblocks) {
        largest_x = std::max(largest_x, std::abs((record.*vector).x));
        largest_y = std::max(largest_y, std::abs((record.*vector).y));
    }
    return {fcode_for_range(largest_x), fcode_for_range(largest_y)};
}

void restore_b_macroblock_and_direction(const EncSettings& settings, const PassFlags& pass, const PictureJob& job,
                                        int index, Position at) {
    restore_b_macroblock(settings, pass, job, index, at);
    job.context->macroblocks[index].saved_direction = job.context->macroblocks[index].direction;
}

}  // namespace

// Not profile best, which refines the restored vectors again anyway: searched again, it gained 0.01 dB on film grain
// and lost 0.01 to 0.03 on tape noise. Profile fast's B pictures also try the motion of the macroblock before
// (coding/macroblock_coder.cpp).
bool searches_vectors_again(const EncSettings& settings, float quantiser) {
    return settings.encoder_profile != EncoderProfile::best && doubles_first_pass_step(quantiser, settings.cq_value);
}

void estimate_p_motion(const EncSettings& settings, const PassFlags& pass, const PictureJob& job) {
    for_each_macroblock(
        settings.geometry,
        [&](int index, Position at) {
            if (pass.current_pass == 1) return search_p_macroblock(settings, job, index, at, false);
            restore_p_macroblock(settings, job, index, at);
        },
        planes_read(settings, pass, job));
    set_f_codes(job);
}

void estimate_b_motion(const EncSettings& settings, const PassFlags& pass, const PictureJob& job) {
    for_each_macroblock(
        settings.geometry,
        [&](int index, Position at) {
            if (pass.current_pass == 1)
                search_b_macroblock(settings, pass, job, index, at, false);
            else
                restore_b_macroblock(settings, pass, job, index, at);
            job.context->macroblocks[index].saved_direction = job.context->macroblocks[index].direction;
        },
        planes_read(settings, pass, job));
    set_f_codes(job);
}

bool restores_rows_apart(const EncSettings& settings, const PassFlags& pass, const PictureJob& job) {
    return pass.current_pass != 1 && job.type != PictureType::i && !searches_again(settings, job, true) &&
           refines_again(settings, job);
}

void restore_motion_rows(const EncSettings& settings, const PassFlags& pass, const PictureJob& job, int first_row,
                         int end_row) {
    if (job.type == PictureType::p) {
        for_each_macroblock(
            settings.geometry, [&](int index, Position at) { restore_p_macroblock(settings, job, index, at); },
            first_row, end_row, planes_read(settings, pass, job));
    } else {
        for_each_macroblock(
            settings.geometry,
            [&](int index, Position at) { restore_b_macroblock_and_direction(settings, pass, job, index, at); },
            first_row, end_row, planes_read(settings, pass, job));
    }
}

void set_f_codes(const PictureJob& job) {
    ThreadContext& context = *job.context;
    const bool b_picture = job.type == PictureType::b;
    context.f_codes = {.forward = f_code_of(context, &MacroblockRecord::fwd_halfpel),
                       .backward = b_picture ? f_code_of(context, &MacroblockRecord::bwd_halfpel) : FCode{},
                       .side_forward = f_code_of(context, &MacroblockRecord::side_fwd_halfpel),
                       .side_backward = b_picture ? f_code_of(context, &MacroblockRecord::side_bwd_halfpel) : FCode{}};
}

}  // namespace movra
