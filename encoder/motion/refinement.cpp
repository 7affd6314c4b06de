#include "encoder/motion/refinement.h"

#include <algorithm>

#include "encoder/motion/compensation_kernels.h"
#include "encoder/motion/halfpel_kernels.h"
#include "encoder/motion/sad_kernels.h"
#include "encoder/motion/vectors.h"

namespace movra {
namespace {

// In a picture one macroblock wide or high every block lies on two opposite edges.
bool is_narrow(const Geometry& geometry) { return geometry.mb_width == 1 || geometry.mb_height == 1; }

Edge halfpel_edge_code(const Geometry& geometry, Position at) {
    using enum Edge;
    static constexpr Edge edges[3][3] = {
        {top_left, top, top_right}, {left, interior, right}, {bottom_left, bottom, bottom_right}};
    const auto part = [](int position, int last) { return position == 0 ? 0 : position < last ? 1 : 2; };
    return edges[part(at.y, geometry.last_mb_y)][part(at.x, geometry.last_mb_x)];
}

Window window_at(const Geometry& geometry, const ThreadContext& reference, Position at) {
    return {sample_at(reference.recon_planes.luma(), geometry.frame_width, at), geometry.frame_width};
}

// No nine-position kernel fits a narrow picture. It has at most three positions, and these are measured one by one.
PositionSads narrow_sads(const EncSettings& settings, const ThreadContext& reference, Position at,
                         const Block16& current_block) {
    const Window window = window_at(settings.geometry, reference, at);
    PositionSads sads;
    sads.fill(excluded_sad);
    for (int slot = 0; slot < slot_count; ++slot) {
        const MotionVector offset = motion_vector(halfpel_dx[slot], halfpel_dy[slot]);
        if (!stays_inside(settings.geometry, at, offset)) continue;
        Block16 block;
        interpolate(compensation_kernels(settings.simd_level).luma.to_block, window.block, window.stride, offset,
                    block.data());
        sads[slot] = sad_kernels(settings.simd_level).sad_16x16(block.data(), 16, current_block);
    }
    return sads;
}

PositionSads position_sads(const EncSettings& settings, const ThreadContext& reference, Position at,
                           const Block16& current_block, int centre_sad) {
    if (is_narrow(settings.geometry)) return narrow_sads(settings, reference, at, current_block);
    const int edge = static_cast<int>(halfpel_edge_code(settings.geometry, at));
    const auto halfpel_sad9 = halfpel_kernels(settings.simd_level).halfpel_sad9[edge];
    PositionSads sads;
    halfpel_sad9(window_at(settings.geometry, reference, at), current_block, centre_sad, sads);
    return sads;
}

// Only the position itself: the other slots are left out.
PositionSads centre_sads(const EncSettings& settings, const ThreadContext& reference, Position at,
                         const Block16& current_block) {
    const Window window = window_at(settings.geometry, reference, at);
    PositionSads sads;
    sads.fill(excluded_sad);
    sads[centre_slot] = sad_kernels(settings.simd_level).sad_16x16(window.block, window.stride, current_block);
    return sads;
}

// Profile fast predicts a B macroblock from the side whose half-sample match is the better. Where the full-pel match of
// one side is worse than the other's by half as much again, half a sample seldom makes up the difference: on the reel
// it did in 2.4 % of them. That side is left at its full-pel position, whose SAD is known.
PositionSads side_sads(const EncSettings& settings, const ThreadContext& reference, Position at,
                       const Block16& current_block, int fullpel_sad, int other_fullpel_sad) {
    const bool known = fullpel_sad != unknown_sad && other_fullpel_sad != unknown_sad;
    if (settings.encoder_profile != EncoderProfile::fast || !known || 2 * fullpel_sad <= 3 * other_fullpel_sad)
        return position_sads(settings, reference, at, current_block, fullpel_sad);
    PositionSads sads;
    sads.fill(excluded_sad);
    sads[centre_slot] = fullpel_sad;
    return sads;
}

MotionVector refined(MotionVector fullpel, int slot) {
    return motion_vector(2 * fullpel.x + halfpel_dx[slot], 2 * fullpel.y + halfpel_dy[slot]);
}

// A slot of each direction, and the SADs of the three ways to predict.
struct Choice {
    int forward_slot, backward_slot;
    int forward_sad, backward_sad;
    int bidirectional_sad = excluded_sad;
};

// In a B picture the last slot that beats the centre wins, which need not be the best.
int b_winner(const PositionSads& sads) {
    int winner = centre_slot;
    for (int slot = 1; slot < slot_count; ++slot) winner = sads[slot] < sads[centre_slot] ? slot : winner;
    return winner;
}

Choice separate_winners(const PositionSads& forward, const PositionSads& backward) {
    const int forward_slot = b_winner(forward), backward_slot = b_winner(backward);
    return {forward_slot, backward_slot, forward[forward_slot], backward[backward_slot]};
}

// Only the pairs with a slot among the two best of its side are measured, the rows of the two best forward slots and
// the columns of the two best backward ones: the average is the same either way round, so a column is a row of the
// backward block. Of the pairs that beat the separate winners on the reel's first 150 frames, 77 % are among them, and
// 82 % on grain; leaving the others out moved neither clip's two passes by 0.02 dB.
constexpr int nearest_slots = 2;
using NearestSlots = std::array<int, nearest_slots>;

// The slots of the least SADs, of equal SADs the first slot first.
NearestSlots nearest(const PositionSads& sads) {
    NearestSlots slots;
    int taken = 0;
    for (int& nearest_slot : slots) {
        SmallestSad least;
        for (int slot = 0; slot < slot_count; ++slot) least.offer(slot, taken >> slot & 1 ? excluded_sad : sads[slot]);
        nearest_slot = least.number();
        taken |= 1 << nearest_slot;
    }
    return slots;
}

// The pairs as the search of all 81 came to them, forward slot by forward slot.
int pair_number(int forward_slot, int backward_slot) { return slot_count * forward_slot + backward_slot; }

// Takes the first of the best of those pairs, when it beats all three ways of the choice so far.
void joint_pair_search(const SadKernels& kernels, const PositionBlocks& forward, const PositionBlocks& backward,
                       const PositionSads& forward_sads, const PositionSads& backward_sads,
                       const Block16& current_block, Choice& choice) {
    const NearestSlots forward_slots = nearest(forward_sads), backward_slots = nearest(backward_sads);
    std::array<BidirSads, nearest_slots> rows, columns;
    for (int i = 0; i < nearest_slots; ++i) {
        kernels.sad_bidir_16x16_x9(forward[forward_slots[i]], backward, current_block, rows[i]);
        kernels.sad_bidir_16x16_x9(backward[backward_slots[i]], forward, current_block, columns[i]);
    }
    // The least of them first, without a branch; only where it beats the choice are they searched for the first pair
    // that has it, the first of each row and of each column.
    const int to_beat = std::min({choice.forward_sad, choice.backward_sad, choice.bidirectional_sad});
    int least = to_beat;
    for (int i = 0; i < nearest_slots; ++i) {
        for (int slot = 0; slot < slot_count; ++slot) least = std::min({least, rows[i][slot], columns[i][slot]});
    }
    if (least == to_beat) return;
    int first = pair_number(slot_count, 0);
    for (int i = 0; i < nearest_slots; ++i) {
        const auto row_end = rows[i].end(), column_end = columns[i].end();
        const auto in_row = std::find(rows[i].begin(), row_end, least);
        if (in_row != row_end) first = std::min(first, pair_number(forward_slots[i], in_row - rows[i].begin()));
        const auto in_column = std::find(columns[i].begin(), column_end, least);
        if (in_column != column_end) {
            first = std::min(first, pair_number(in_column - columns[i].begin(), backward_slots[i]));
        }
    }
    choice.forward_slot = first / slot_count;
    choice.backward_slot = first % slot_count;
    choice.bidirectional_sad = least;
}

// The separate winners, and their pair.
Choice winners_and_pair(const HalfpelKernels& kernels, Window forward, Window backward, const Block16& current_block,
                        FullpelSads fullpel_sads) {
    const auto halfpel_sad9 = kernels.halfpel_sad9[static_cast<int>(Edge::interior)];
    PositionSads forward_sads, backward_sads;
    halfpel_sad9(forward, current_block, fullpel_sads.forward, forward_sads);
    halfpel_sad9(backward, current_block, fullpel_sads.backward, backward_sads);
    Choice choice = separate_winners(forward_sads, backward_sads);
    choice.bidirectional_sad =
        kernels.halfpel_sad_bidir(forward, choice.forward_slot, backward, choice.backward_slot, current_block);
    return choice;
}

// The same, then the best of the pairs above, which needs every prediction of both sides. Where the winners' pair
// leaves a fifth more than one side alone, another pair seldom makes up the difference: on the reel's first 150 frames
// one did in 1 of 11 such macroblocks, for 6 % of what the search of all pairs gained in SAD. There the winners' pair
// stands.
Choice searched_pairs(SimdLevel level, Window forward, Window backward, const Block16& current_block) {
    const auto halfpel_sad9_store = halfpel_kernels(level).halfpel_sad9_store;
    PositionSads forward_sads, backward_sads;
    PositionBlocks forward_blocks, backward_blocks;
    halfpel_sad9_store(forward, current_block, forward_sads, forward_blocks);
    halfpel_sad9_store(backward, current_block, backward_sads, backward_blocks);

    const SadKernels& kernels = sad_kernels(level);
    Choice choice = separate_winners(forward_sads, backward_sads);
    choice.bidirectional_sad = kernels.sad_bidir_16x16(forward_blocks[choice.forward_slot],
                                                       backward_blocks[choice.backward_slot], current_block);
    if (5 * choice.bidirectional_sad < 6 * std::min(choice.forward_sad, choice.backward_sad)) {
        joint_pair_search(kernels, forward_blocks, backward_blocks, forward_sads, backward_sads, current_block, choice);
    }
    return choice;
}

// Both blocks must lie in the interior.
Choice choice_of_three(const EncSettings& settings, const PassFlags& pass, Window forward, Window backward,
                       const Block16& current_block, FullpelSads fullpel_sads) {
    if (settings.encoder_profile == EncoderProfile::best && pass.writing_pass_flag) {
        return searched_pairs(settings.simd_level, forward, backward, current_block);
    }
    return winners_and_pair(halfpel_kernels(settings.simd_level), forward, backward, current_block, fullpel_sads);
}

// On a tie backward goes before forward, and forward before bidirectional.
Direction best_direction(const Choice& choice) {
    const bool bidirectional = choice.bidirectional_sad < std::min(choice.forward_sad, choice.backward_sad);
    const bool forward = choice.forward_sad < choice.backward_sad;
    return {.use_forward = bidirectional || forward, .use_backward = bidirectional || !forward};
}

}  // namespace

void refine_p_halfpel(const EncSettings& settings, const PictureJob& job, Position at, const Block16& current_block,
                      FullpelSads fullpel_sads, MacroblockRecord& record) {
    const PositionSads sads =
        position_sads(settings, *job.forward, displaced(at, record.fwd_fullpel), current_block, fullpel_sads.forward);
    SmallestSad winner;
    for (int slot = 0; slot < slot_count; ++slot) winner.offer(slot, sads[slot]);
    record.fwd_halfpel = refined(record.fwd_fullpel, winner.number());
}

void refine_b_halfpel(const EncSettings& settings, const PassFlags& pass, const PictureJob& job, Position at,
                      const Block16& current_block, FullpelSads fullpel_sads, MacroblockRecord& record) {
    const Geometry& geometry = settings.geometry;
    const Position forward = displaced(at, record.fwd_fullpel), backward = displaced(at, record.bwd_fullpel);
    const bool try_bidirectional = settings.encoder_profile != EncoderProfile::fast &&
                                   halfpel_edge_code(geometry, forward) == Edge::interior &&
                                   halfpel_edge_code(geometry, backward) == Edge::interior;
    const Choice choice =
        try_bidirectional ? choice_of_three(settings, pass, window_at(geometry, *job.forward, forward),
                                            window_at(geometry, *job.backward, backward), current_block, fullpel_sads)
                          : separate_winners(side_sads(settings, *job.forward, forward, current_block,
                                                       fullpel_sads.forward, fullpel_sads.backward),
                                             side_sads(settings, *job.backward, backward, current_block,
                                                       fullpel_sads.backward, fullpel_sads.forward));
    record.fwd_halfpel = refined(record.fwd_fullpel, choice.forward_slot);
    record.bwd_halfpel = refined(record.bwd_fullpel, choice.backward_slot);
    record.direction = best_direction(choice);
}

void refine_b_chosen_halfpel(const EncSettings& settings, const PictureJob& job, Position at,
                             const Block16& current_block, MacroblockRecord& record) {
    const auto sads = [&](bool refines, const ThreadContext& reference, MotionVector fullpel) {
        const Position from = displaced(at, fullpel);
        return refines ? position_sads(settings, reference, from, current_block, unknown_sad)
                       : centre_sads(settings, reference, from, current_block);
    };
    const bool forward = record.direction.use_forward;
    const Choice choice = separate_winners(sads(forward, *job.forward, record.fwd_fullpel),
                                           sads(!forward, *job.backward, record.bwd_fullpel));
    record.fwd_halfpel = refined(record.fwd_fullpel, choice.forward_slot);
    record.bwd_halfpel = refined(record.bwd_fullpel, choice.backward_slot);
    record.direction = best_direction(choice);
}

}  // namespace movra
