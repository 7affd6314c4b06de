#include "encoder/coding/macroblock_coder.h"

#include <algorithm>
#include <utility>

#include "encoder/coding/macroblock_view.h"
#include "encoder/coding/tune.h"
#include "encoder/motion/block_8x8.h"

namespace movra {
namespace {

// What a bit is worth in squared error, as a share of the squared quantiser step; by picture type. An error in an
// anchor is inherited by all that is predicted from it, so its bits come cheaper.
const float lambda_weights[] = {0, TUNE(li, 0.08f), TUNE(lp, 0.15f), TUNE(lb, 0.25f)};

// Rounding a reconstructed block to whole samples adds an error of a twelfth to each.
const Cost rounding_error = TUNE(re, 1.f) * 64 * cost_per_squared_sample / 12;

// One macroblock, and the rules for coding it.
struct Site {
    const PictureCoding& picture;
    const SliceWriter& writer;
    MacroblockRecord& record;
    bool field_mb;
    Position at;
    SampleView source;
    int quantiser_code;
    int step;  // of a non-intra DC coefficient, in sixteenths
    int lambda;
    int overhead_lambda;

    const Geometry& geometry() const { return picture.settings.geometry; }
    EncoderProfile profile() const { return picture.settings.encoder_profile; }
    bool second_pass() const { return picture.pass.current_pass == 2; }
    BlockPlace place(int block, bool dct_type) const { return {block, dct_type, picture.syntax.block_count}; }
};

// One way to code a macroblock.
struct Trial {
    CodedMacroblock coded;
    std::array<Block<uint8_t>, max_blocks> samples;  // the prediction, until the reconstruction is added to it
    Cost cost;
};

struct Prediction {
    Motion motion;
    SampleView samples;
    ResidualView residual;
    Energy energy;
};

// Holds a prediction other than the estimated one, which lies in the context's planes.
struct PredictionStorage {
    MacroblockSamples<uint8_t> samples;
    MacroblockSamples<int16_t> residual;
};

Site site_of(const PictureCoding& picture, const SliceWriter& writer, int row, int column) {
    const Geometry& geometry = picture.settings.geometry;
    const int index = row * geometry.mb_width + column, code = picture.quantiser_codes[index];
    const Position at = {16 * column, 16 * row};
    const int step = picture.quantisers.nonintra[code].step[0];
    const float lambda =
        lambda_weights[static_cast<int>(picture.job.type)] * step * step * cost_per_squared_sample / 256;
    return {.picture = picture,
            .writer = writer,
            .record = picture.job.context->macroblocks[index],
            .field_mb = picture.job.source->picture_record.macroblocks[index].field_mb,
            .at = at,
            .source = {picture.job.source->planes, geometry, at},
            .quantiser_code = code,
            .step = step,
            .lambda = static_cast<int>(lambda),
            .overhead_lambda = static_cast<int>(lambda * (picture.pass.side_info_flag ? TUNE(ow, 1.f) : 1))};
}

BlockRules block_rules(const Site& site, bool intra) {
    const PictureCoding& picture = site.picture;
    const EncoderProfile profile = site.profile();
    return {.kernels = transform_kernels(picture.settings.simd_level),
            .steps = (intra ? picture.quantisers.intra : picture.quantisers.nonintra)[site.quantiser_code],
            .scan = picture.syntax.scan(),
            .table = picture.syntax.coefficient_table(intra),
            .intra = intra,
            .search = profile == EncoderProfile::fast   ? LevelSearch::none
                      : profile == EncoderProfile::best ? LevelSearch::trellis
                                                        : LevelSearch::greedy,
            .lambda = site.lambda,
            .kept_coefficients = picture.detail};
}

void start_trial(const Site& site, bool intra, const Motion& motion, const ResidualView& residual, Trial& trial) {
    trial.coded.intra = intra;
    trial.coded.motion = motion;
    trial.coded.pattern = 0;
    trial.coded.quantiser_code = site.quantiser_code;
    // The analysis has judged the source's fields; what a prediction leaves of them is only known here.
    trial.coded.dct_type =
        site.picture.syntax.interlaced &&
        (site.second_pass() ? site.record.dct_type
                            : (intra && site.field_mb && TUNE(fmb, 1)) || prefers_field_dct(residual));
}

Cost overhead_cost(const Site& site, const CodedMacroblock& coded) {
    return Cost{site.overhead_lambda} * site.writer.overhead_bits(coded);
}

// The bits of a DC coefficient below those that the precision keeps.
int dc_shift(const Site& site) { return 11 - site.picture.syntax.dc_precision; }

void try_intra(const Site& site, Trial& trial) {
    MacroblockSamples<int16_t> widened;
    widen_macroblock(site.source, site.geometry().mb_chroma_height, widened);
    const ResidualView samples(widened);
    start_trial(site, true, {}, samples, trial);
    const BlockRules rules = block_rules(site, true);

    Cost cost = Cost{residual_energy(samples, site.geometry().mb_chroma_height).total()} * cost_per_squared_sample;
    for (int block = 0; block < site.picture.syntax.block_count; ++block) {
        const BlockPlace place = site.place(block, trial.coded.dct_type);
        Block<int16_t> coefficients;
        rules.kernels.forward_dct(samples.first_row(place), samples.row_step(place), coefficients);
        CodedBlock& coded = trial.coded.blocks[block];
        const int dc = coefficients[0], shift = dc_shift(site) + dct_fraction_bits;
        coded.dc_level = (dc + (1 << (shift - 1))) >> shift;
        cost += choose_levels(rules, coefficients, coded) - dc * dc + rounding_error;
        trial.samples[block].fill(0);
    }
    trial.cost = cost + overhead_cost(site, trial.coded);
}

// Whether the prediction is so close that no coefficient would be worth coding, and the DCT can be spared.
bool needs_no_residual(const Site& site, BlockPlace place, const Block<uint8_t>& predicted) {
    const auto sad = place.field ? sad_8x8_field : sad_8x8_frame;
    return sad(site.source.origin[place.plane], site.source.stride[place.plane], place.offset, predicted.data()) * 16 <
           TUNE(ez, 8) * site.step;
}

void try_inter(const Site& site, const Prediction& prediction, Trial& trial) {
    start_trial(site, false, prediction.motion, prediction.residual, trial);
    const BlockRules rules = block_rules(site, false);
    const Cost error = Cost{prediction.energy.total()} * cost_per_squared_sample;
    trial.cost = error + overhead_cost(site, trial.coded);

    Cost blocks_cost = 0;
    for (int block = 0; block < site.picture.syntax.block_count; ++block) {
        const BlockPlace place = site.place(block, trial.coded.dct_type);
        fetch_block(prediction.samples, place, trial.samples[block]);
        if (needs_no_residual(site, place, trial.samples[block])) continue;
        Block<int16_t> coefficients;
        rules.kernels.forward_dct(prediction.residual.first_row(place), prediction.residual.row_step(place),
                                  coefficients);
        const Cost cost = choose_levels(rules, coefficients, trial.coded.blocks[block]) + rounding_error;
        // Each further block lengthens the pattern's code by about a bit.
        if (trial.coded.blocks[block].count == 0 || cost + TUNE(pb, 1.f) * site.lambda >= 0) continue;
        trial.coded.pattern |= CodedMacroblock::pattern_bit(block);
        blocks_cost += cost;
    }
    if (trial.coded.pattern == 0) return;
    const Cost with_blocks = error + blocks_cost + overhead_cost(site, trial.coded);
    if (with_blocks < trial.cost) {
        trial.cost = with_blocks;
    } else {
        trial.coded.pattern = 0;
    }
}

Motion motion_of(Direction direction, MotionVector forward, MotionVector backward) {
    return {direction, direction.use_forward ? forward : MotionVector{},
            direction.use_backward ? backward : MotionVector{}};
}

Prediction prediction_from(const Site& site, const Motion& motion, SampleView samples, ResidualView residual) {
    return {motion, samples, residual, residual_energy(residual, site.geometry().mb_chroma_height)};
}

Prediction estimated_prediction(const Site& site) {
    const ThreadContext& context = *site.picture.job.context;
    const Direction direction =
        site.picture.job.type == PictureType::p ? Direction{true, false} : site.record.saved_direction;
    return prediction_from(site, motion_of(direction, site.record.fwd_halfpel, site.record.bwd_halfpel),
                           {context.pred_planes, site.geometry(), site.at},
                           {context.resid_planes, site.geometry(), site.at});
}

Prediction predict(const Site& site, const Motion& motion, PredictionStorage& storage) {
    predict_macroblock(site.picture.settings, site.picture.job, site.at, motion, storage.samples, storage.residual);
    return prediction_from(site, motion, storage.samples, storage.residual);
}

// The search looks at errors only. These motions may predict less well, but take far fewer bits to say.
struct Alternatives {
    Alternatives(const Site& site, const Motion& estimated) {
        // The second pass keeps the motion of the first, except in profile best, which estimates it again.
        if (site.second_pass() && site.profile() != EncoderProfile::best && !TUNE(alt2, 0)) return;
        const auto add = [&](const Motion& motion) {
            if (motion != estimated && std::find(begin(), end(), motion) == end() &&
                stays_inside(site.geometry(), site.at, motion.forward) &&
                stays_inside(site.geometry(), site.at, motion.backward)) {
                motions[count++] = motion;
            }
        };
        const bool p_picture = site.picture.job.type == PictureType::p;
        if (site.writer.previous_motion() && (!p_picture || TUNE(pleft, 1))) add(*site.writer.previous_motion());
        if (p_picture || TUNE(bz, 0) & 1) add({estimated.direction, {}, {}});
        if (!p_picture && TUNE(bz, 0) & 2) add({{true, true}, {}, {}});
    }

    const Motion* begin() const { return motions.data(); }
    const Motion* end() const { return begin() + count; }

    std::array<Motion, 3> motions;
    int count = 0;
};

// What a prediction promises before it is coded.
Cost estimated_cost(const Site& site, const Prediction& prediction) {
    CodedMacroblock coded;
    coded.intra = coded.dct_type = false;
    coded.motion = prediction.motion;
    coded.pattern = 0;
    coded.quantiser_code = site.quantiser_code;
    return Cost{prediction.energy.total()} * cost_per_squared_sample + TUNE(ew, 2.f) * overhead_cost(site, coded);
}

// Profile fast codes only the prediction that promises most.
const Trial& decide_by_estimate(const Site& site, Trial& trial) {
    PredictionStorage storage[3];
    Prediction best = estimated_prediction(site);
    PredictionStorage* free_storage = storage;
    for (const Motion& motion : Alternatives(site, best.motion)) {
        const Prediction other = predict(site, motion, *free_storage++);
        if (estimated_cost(site, other) < estimated_cost(site, best)) best = other;
    }
    if (!site.second_pass() &&
        luma_activity(site.source) + TUNE(fib, 60) * site.overhead_lambda / cost_per_squared_sample <
            best.energy.luma) {
        try_intra(site, trial);
    } else {
        try_inter(site, best, trial);
    }
    return trial;
}

// The other profiles code every choice that stands a chance, and take the cheapest.
Trial& decide_by_trial(const Site& site, std::array<Trial, 2>& trials) {
    Trial *best = &trials[0], *other = &trials[1];
    const auto keep_cheaper = [&] {
        if (other->cost < best->cost) std::swap(best, other);
    };
    const Prediction estimated = estimated_prediction(site);
    try_inter(site, estimated, *best);
    for (const Motion& motion : Alternatives(site, estimated.motion)) {
        PredictionStorage storage;
        const Prediction prediction = predict(site, motion, storage);
        if (estimated_cost(site, prediction) > TUNE(prune, 1.3f) * estimated_cost(site, estimated)) continue;
        try_inter(site, prediction, *other);
        keep_cheaper();
    }
    if (!site.second_pass() && best->coded.pattern &&
        luma_activity(site.source) < TUNE(ip, 2.f) * estimated.energy.luma) {
        try_intra(site, *other);
        other->cost *= TUNE(iw, 1.f);
        keep_cheaper();
    }
    return *best;
}

Trial& bare_trial(const Site& site, Trial& trial) {
    trial.coded = bare_macroblock(site.picture.syntax, site.quantiser_code);
    for (int block = 0; block < site.picture.syntax.block_count; ++block) {
        if (trial.coded.intra) {
            trial.samples[block].fill(0);
        } else {
            const SampleView reference(site.picture.job.forward->recon_planes, site.geometry(), site.at);
            fetch_block(reference, site.place(block, false), trial.samples[block]);
        }
    }
    return trial;
}

Trial& decide(const Site& site, std::array<Trial, 2>& trials) {
    if (site.picture.detail == bare_detail) return bare_trial(site, trials[0]);
    if (site.picture.job.type == PictureType::i || (site.second_pass() && site.record.intra)) {
        try_intra(site, trials[0]);
    } else if (site.profile() == EncoderProfile::fast) {
        decide_by_estimate(site, trials[0]);
    } else {
        return decide_by_trial(site, trials);
    }
    return trials[0];
}

void reconstruct(const Site& site, Trial& trial) {
    const CodedMacroblock& coded = trial.coded;
    const BlockRules rules = block_rules(site, coded.intra);
    const MacroblockView<uint8_t> picture(site.picture.job.context->recon_planes, site.geometry(), site.at);
    for (int block = 0; block < site.picture.syntax.block_count; ++block) {
        if (coded.is_coded(block)) {
            Block<int16_t> coefficients;
            const int intra_dc = coded.intra ? coded.blocks[block].dc_level << dc_shift(site) : 0;
            dequantise(rules, coded.blocks[block], intra_dc, coefficients);
            rules.kernels.add_inverse_dct(coefficients, trial.samples[block]);
        }
        const BlockPlace place = site.place(block, coded.dct_type);
        const auto put = place.field ? put_8x8_field : put_8x8_frame;
        put(picture.origin[place.plane], picture.stride[place.plane], place.offset, trial.samples[block].data());
    }
}

// Leaves the decisions in the macroblock's record, for the pass database.
void record_decisions(const Site& site, const CodedMacroblock& coded) {
    MacroblockRecord& record = site.record;
    record.intra = coded.intra;
    record.dct_type = coded.dct_type;
    record.skipped = site.writer.skips(coded);
    record.macroblock_type = site.writer.macroblock_type(coded);
    record.mb_class = coded.intra     ? MacroblockClass::intra
                      : coded.pattern ? MacroblockClass::coded
                                      : MacroblockClass::not_coded;
    record.direction = {(record.macroblock_type & mb_forward) != 0, (record.macroblock_type & mb_backward) != 0};

    // The recorded vectors of profile best are not the coded ones, but those that their refinement starts from.
    if (coded.motion == site.writer.previous_motion()) {
        record.side_fwd_halfpel = (&record)[-1].side_fwd_halfpel;
        record.side_bwd_halfpel = (&record)[-1].side_bwd_halfpel;
    }
    if (coded.motion.forward == MotionVector{}) record.side_fwd_halfpel = {};
    if (coded.motion.backward == MotionVector{}) record.side_bwd_halfpel = {};
}

}  // namespace

void code_macroblock_row(const PictureCoding& picture, int row) {
    const int mb_width = picture.syntax.mb_width;
    const bool reconstructs = picture.job.type != PictureType::b || picture.pass.reconstruct_b_pictures;
    SliceWriter writer(picture.job.context->slices[row], picture.syntax, row, picture.quantiser_codes[row * mb_width]);
    std::array<Trial, 2> trials;
    for (int column = 0; column < mb_width; ++column) {
        const Site site = site_of(picture, writer, row, column);
        Trial& trial = decide(site, trials);
        if (picture.pass.side_info_flag) record_decisions(site, trial.coded);
        if (reconstructs) reconstruct(site, trial);
        writer.put_macroblock(trial.coded);
    }
}

}  // namespace movra
