#include "encoder/coding/macroblock_trial.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "encoder/base/quantiser_scale.h"
#include "encoder/motion/block_8x8.h"

namespace movra {
namespace {

// What a bit is worth in squared error, as a share of the squared quantiser step; by picture type. An error in an
// anchor is inherited by all that is predicted from it, so its bits come cheaper.
constexpr float lambda_weights[] = {0, 0.12f, 0.2f, 0.26f};

// Rounding a reconstructed block to whole samples adds a squared error of a twelfth to each.
constexpr Cost rounding_error = 64 * cost_per_squared_sample / 12;

// A block whose absolute differences add up to fewer steps than this hardly ever has a coefficient worth coding.
constexpr int negligible_steps = 12;

// Squared steps (in sixteenths) a block of detail about the blocks' means, in the forward DCT's squared units, from
// which an intra macroblock has enough levels that their reconstruction from the weighing pays.
constexpr Cost dense_detail = 8;

BlockRules block_rules(const Site& site, bool intra) {
    const PictureCoding& picture = site.picture;
    const bool reconstructed = site.reconstructed(), written = picture.slice_bits.empty();
    return {.kernels = transform_kernels(picture.settings.simd_level),
            .steps = (intra ? picture.quantisers.intra : picture.quantisers.nonintra)[site.quantiser_code],
            .scan = picture.syntax.scan(),
            .table = picture.syntax.coefficient_table(intra),
            .intra = intra,
            .search = picture.quantisers.search,
            .lambda = site.lambda,
            .kept_coefficients = picture.detail,
            .reconstructs = reconstructed,
            .keeps_codes = written,
            .keeps_levels = written};
}

bool chosen_dct_type(const Site& site, bool intra, const ResidualView& residual) {
    if (!site.picture.syntax.interlaced) return false;
    if (site.second_pass()) return site.record.dct_type;
    // The analysis has judged the source's fields; what a prediction leaves of them is only known here.
    const bool field_mb = site.picture.job.source->picture_record.macroblocks[site.index].field_mb;
    return (intra && field_mb) || prefers_field_dct(residual);
}

// Without any block yet.
void describe(const Site& site, bool intra, const Motion& motion, bool dct_type, CodedMacroblock& coded) {
    coded.intra = intra;
    coded.motion = motion;
    coded.pattern = 0;
    coded.quantiser_code = site.quantiser_code;
    coded.dct_type = dct_type;
}

Cost overhead_cost(const Site& site, const CodedMacroblock& coded) {
    return Cost{site.lambda} * site.writer.overhead_bits(coded);
}

// The bits of a DC coefficient below those that the precision keeps.
int dc_shift(const Site& site) { return 11 - site.picture.syntax.dc_precision; }

}  // namespace

Site::Site(const PictureCoding& of, const SliceWriter& written_by, int macroblock, int code)
    : picture(of),
      writer(written_by),
      index(macroblock),
      at(geometry().mb_position(index)),
      record(picture.job.context->macroblocks[index]),
      source(picture.job.source->planes, geometry(), at),
      quantiser_code(code),
      step(picture.quantisers.nonintra[quantiser_code].step[0]),
      lambda(lambda_weights[static_cast<int>(picture.job.type)] * step * step * cost_per_squared_sample / (16 * 16)),
      keeps_decisions(decisions_kept()) {}

// The first pass decided at its own quantiser. Where the second codes far coarser, a bit is worth so much more error
// that the kind and motion chosen then no longer pay: there it decides again, by trials as the first pass does.
// Profile normal decides again at half the first pass's step or finer too, where it has refined its vectors again.
// Profile fast decides again, by its estimate, only whether to predict what it coded intra. At twice the first pass's
// step or wider profiles fast and normal have their vectors searched again (motion/estimation.h).
bool Site::decisions_kept() const {
    if (!second_pass()) return false;
    const float first_pass_quantiser = picture.settings.cq_value;
    if (far_coarser_than_first_pass(quantiser_code, first_pass_quantiser)) return false;
    return profile() != EncoderProfile::normal || !halves_first_pass_step(quantiser_code, first_pass_quantiser);
}

bool try_intra(const Site& site, Trial& trial, Cost ceiling) {
    MacroblockSamples<int16_t> widened;
    const Energy energy =
        widen_macroblock(site.source, site.geometry().mb_chroma_height, widened, site.picture.settings.simd_level);
    const ResidualView samples(widened);
    describe(site, true, {}, chosen_dct_type(site, true, samples), trial.coded);
    BlockRules rules = block_rules(site, true);
    const int block_count = site.picture.syntax.block_count;

    Cost cost = Cost{energy.total()} * cost_per_squared_sample;
    Cost detail = cost;
    std::array<Block<int16_t>, max_blocks> coefficients;
    // Every chroma format has an even count of blocks.
    for (int block = 0; block < block_count; block += 2) {
        const BlockPlace first(block, trial.coded.dct_type, block_count),
            second(block + 1, trial.coded.dct_type, block_count);
        rules.kernels.forward_dct_pair(samples.first_row(first), samples.row_step(first), samples.first_row(second),
                                       samples.row_step(second), coefficients[block], coefficients[block + 1]);
    }
    for (int block = 0; block < block_count; ++block) {
        const int dc = coefficients[block][0], shift = dc_shift(site) + dct_fraction_bits;
        trial.coded.blocks[block].dc_level = (dc + (1 << (shift - 1))) >> shift;
        cost += rounding_error - dc * dc;
        detail -= dc * dc;
    }
    // Most intra blocks of a clean picture have few levels, which cost less to dequantise than to reconstruct as they
    // are weighed.
    rules.reconstructs = rules.reconstructs && detail >= dense_detail * block_count * site.step * site.step;
    // Those are dequantised from their levels.
    rules.keeps_levels = rules.keeps_levels || (site.reconstructed() && !rules.reconstructs);
    cost += overhead_cost(site, trial.coded);

    // Most intra trials in a predicted picture lose by far; the floor of their levels tells them before the search.
    // A rougher floor from the coefficients alone tells many before any block is weighed, and more as each block's own
    // floor takes the place of its rougher one.
    if (ceiling < std::numeric_limits<Cost>::max()) {
        std::array<Cost, max_blocks> rough;
        Cost floor = cost + intra_floors_unweighed(rules, std::span(coefficients).first(block_count), rough);
        std::array<WeighedBlock, max_blocks> weighed;
        for (int block = 0; block < block_count && floor < ceiling; ++block)
            floor += weigh_levels(rules, coefficients[block], weighed[block]) - rough[block];
        if (floor >= ceiling) {
            trial.cost = floor;
            return false;
        }
        for (int block = 0; block < block_count; ++block)
            cost += choose_levels(rules, coefficients[block], weighed[block], trial.coded.blocks[block]);
    } else {
        for (int block = 0; block < block_count; ++block)
            cost += choose_levels(rules, coefficients[block], trial.coded.blocks[block]);
    }
    trial.cost = cost;
    return true;
}

void try_inter(const Site& site, const Prediction& prediction, Trial& trial, const Trial* tried) {
    CodedMacroblock& coded = trial.coded;
    describe(site, false, prediction.motion, chosen_dct_type(site, false, prediction.residual), coded);
    const BlockRules rules = block_rules(site, false);
    const int block_count = site.picture.syntax.block_count;
    const Cost energy = Cost{prediction.energy.total()} * cost_per_squared_sample;
    // Without blocks, a macroblock codes neither its DCT type nor a quantiser: only its motion.
    const Cost motion_cost = prediction.motion_cost;
    // The blocks stand at the same places only with the same DCT type.
    if (tried && tried->coded.dct_type != coded.dct_type) tried = nullptr;
    const SampleView tried_samples = tried ? SampleView(tried->prediction) : prediction.samples;

    Cost blocks_cost = 0;
    const auto add = [&](int block, Cost block_cost) {
        trial.block_costs[block] = block_cost;
        // Each further block lengthens the pattern's code by about a bit.
        if (block_cost + site.lambda >= 0) return;
        coded.pattern |= CodedMacroblock::pattern_bit(block);
        blocks_cost += block_cost;
    };
    std::array<Block<int16_t>, max_blocks> coefficients;
    unsigned transformed = 0;  // by bit: the blocks that are neither negligible nor the tried trial's
    std::array<const int16_t*, max_blocks> residual_rows;
    std::array<int, max_blocks> residual_steps;
    // A macroblock whose bits are not counted is only decided, and searches no block. The others search those whose
    // SADs may leave a coefficient worth coding, by bit.
    unsigned searched = 0;
    if (site.counted()) {
        const int negligible = negligible_steps * site.step;
        const std::array<int, luma_blocks> luma_sads = luma_block_sads(site.source, prediction.samples, coded.dct_type);
        for (int block = 0; block < luma_blocks; ++block)
            searched |= unsigned{16 * luma_sads[block] >= negligible} << block;
        for (int block = luma_blocks; block < block_count; ++block) {
            const BlockPlace place(block, coded.dct_type, block_count);
            // A work block's chroma block in frame order lies whole.
            const int sad = place.field
                                ? block_sad(site.source, prediction.samples, place)
                                : sad_8x8_frame(site.source.origin[place.plane], site.source.stride[place.plane],
                                                place.offset, prediction.samples.first_row(place));
            searched |= unsigned{16 * sad >= negligible} << block;
        }
    }
    for (unsigned left = searched; left; left &= left - 1) {
        const int block = std::countr_zero(left);
        const BlockPlace place(block, coded.dct_type, block_count);
        // Motions that differ by less than a chroma sample predict the chroma alike.
        if (tried && same_block(tried_samples, prediction.samples, place)) {
            coded.blocks[block] = tried->coded.blocks[block];
            add(block, tried->block_costs[block]);
            continue;
        }
        transformed |= 1u << block;
        residual_rows[block] = prediction.residual.first_row(place);
        residual_steps[block] = prediction.residual.row_step(place);
    }
    // Two at a time, as the kernels take them best.
    for (unsigned left = transformed; left;) {
        const int block = std::countr_zero(left);
        left &= left - 1;
        if (!left) {
            rules.kernels.forward_dct(residual_rows[block], residual_steps[block], coefficients[block]);
            break;
        }
        const int next = std::countr_zero(left);
        left &= left - 1;
        rules.kernels.forward_dct_pair(residual_rows[block], residual_steps[block], residual_rows[next],
                                       residual_steps[next], coefficients[block], coefficients[next]);
    }
    for (unsigned left = transformed; left; left &= left - 1) {
        const int block = std::countr_zero(left);
        add(block, choose_levels(rules, coefficients[block], coded.blocks[block]) + rounding_error);
    }

    Cost cost = motion_cost;
    if (coded.pattern) {
        const Cost with_blocks =
            blocks_cost + Cost{site.lambda} * site.writer.overhead_bits_with_vectors(coded, prediction.vector_bits);
        if (with_blocks >= cost) coded.pattern = 0;
        cost = std::min(cost, with_blocks);
    }
    trial.cost = energy + cost;
}

void try_bare(const Site& site, Trial& trial) {
    trial.coded = bare_macroblock(site.picture.syntax, site.quantiser_code);
    if (trial.coded.intra) return;
    const SampleView reference(site.picture.job.forward->recon_planes, site.geometry(), site.at);
    const SampleView prediction(trial.prediction);
    for (int plane = 0; plane < plane_count; ++plane) {
        uint8_t* const to = trial.prediction.samples + MacroblockSamples<uint8_t>::plane_offset[plane];
        const int width = prediction.stride[plane], height = plane ? site.geometry().mb_chroma_height : 16;
        for (int row = 0; row < height; ++row)
            std::memcpy(to + row * width, reference.origin[plane] + row * reference.stride[plane], width);
    }
}

MotionCost motion_cost(const Site& site, const Motion& motion, CodedMacroblock& coded) {
    describe(site, false, motion, false, coded);
    const auto [bits, vector_bits] = site.writer.motion_bits(coded);
    return {Cost{site.lambda} * bits, vector_bits};
}

void reconstruct(const Site& site, Trial& trial) {
    const CodedMacroblock& coded = trial.coded;
    const MacroblockView<uint8_t> picture(site.picture.job.context->recon_planes, site.geometry(), site.at);
    // A predicted macroblock without levels is its prediction.
    if (!coded.intra && !coded.pattern) {
        copy_macroblock(SampleView(trial.prediction), picture, site.geometry().mb_chroma_height);
        return;
    }
    const BlockRules rules = block_rules(site, coded.intra);
    const int block_count = site.picture.syntax.block_count;
    // Every block is dequantised before the first is transformed back: the transform's wide loads would wait for the
    // narrow stores of a block dequantised just before them.
    // An intra block with its DC coefficient alone, as most of a flat picture's are, is transformed from that.
    const auto dc_only = [&](int block) { return coded.intra && coded.blocks[block].coefficients().empty(); };
    const auto intra_dc = [&](int block) { return coded.intra ? coded.blocks[block].dc_level << dc_shift(site) : 0; };
    // Keeping every level has left the coefficients reconstructed already.
    std::array<Block<int16_t>, max_blocks> coefficients;
    for (int block = 0; block < block_count; ++block) {
        if (coded.is_coded(block) && !dc_only(block) && !coded.blocks[block].has_reconstruction)
            dequantise(rules, coded.blocks[block], intra_dc(block), coefficients[block]);
    }
    const SampleView prediction(trial.prediction);
    std::array<Block<uint8_t>, max_blocks> all_samples;
    unsigned whole = 0;    // by bit: the blocks that the whole inverse transform takes, after the loop
    unsigned weighed = 0;  // and those that it takes from their reconstructions
    for (int block = 0; block < block_count; ++block) {
        const BlockPlace place(block, coded.dct_type, block_count);
        Block<uint8_t>& samples = all_samples[block];
        if (coded.intra) {
            samples.fill(0);
        } else {
            fetch_block(prediction, place, samples);
        }
        if (dc_only(block)) {
            // Mismatch control sets the last coefficient where the DC coefficient is even.
            rules.kernels.add_inverse_dc(intra_dc(block), ~intra_dc(block) & 1, samples);
        } else if (coded.is_coded(block)) {
            const CodedBlock& levels = coded.blocks[block];
            const Block<int16_t>& values = coefficients[block];
            // A predicted block of one level, as many are at coarse steps, is transformed from that too, with the 1
            // that mismatch control may have set at its end.
            const auto kept = levels.coefficients();
            const int single = !coded.intra && kept.size() == 1 ? rules.scan.position_of[kept[0].index] : -1;
            if (single >= 0) {
                int value = 0, corner = 0;
                if (levels.has_reconstruction) {
                    // Mismatch control sets the last coefficient where the one level is even.
                    value = levels.reconstruction[transposed(single)];
                    corner = ~value & 1;
                    if (single == 63) value ^= std::exchange(corner, 0);
                } else {
                    value = values[single];
                    corner = single == 63 ? 0 : values[63];
                }
                if (single == 0) {
                    rules.kernels.add_inverse_dc(value, corner, samples);
                } else {
                    rules.kernels.add_inverse_single(single, value, corner, samples);
                }
            } else if (levels.has_reconstruction) {
                weighed |= 1u << block;
            } else {
                whole |= 1u << block;
            }
        }
    }
    // Two at a time, as the kernels take them best.
    for (unsigned left = weighed; left;) {
        const int block = std::countr_zero(left);
        left &= left - 1;
        if (!left) {
            rules.kernels.add_inverse_weighed(coded.blocks[block].reconstruction, intra_dc(block), all_samples[block]);
            break;
        }
        const int next = std::countr_zero(left);
        left &= left - 1;
        rules.kernels.add_inverse_weighed_pair(coded.blocks[block].reconstruction, intra_dc(block),
                                               coded.blocks[next].reconstruction, intra_dc(next), all_samples[block],
                                               all_samples[next]);
    }
    for (unsigned left = whole; left;) {
        const int block = std::countr_zero(left);
        left &= left - 1;
        if (!left) {
            rules.kernels.add_inverse_dct(coefficients[block], all_samples[block]);
            break;
        }
        const int next = std::countr_zero(left);
        left &= left - 1;
        rules.kernels.add_inverse_dct_pair(coefficients[block], coefficients[next], all_samples[block],
                                           all_samples[next]);
    }
    for (int block = 0; block < block_count; ++block) {
        const BlockPlace place(block, coded.dct_type, block_count);
        const auto put = place.field ? put_8x8_field : put_8x8_frame;
        put(picture.origin[place.plane], picture.stride[place.plane], place.offset, all_samples[block].data());
    }
}

}  // namespace movra
