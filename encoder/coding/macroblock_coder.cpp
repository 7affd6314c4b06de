#include "encoder/coding/macroblock_coder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "encoder/coding/macroblock_trial.h"
#include "encoder/motion/blocks.h"
#include "encoder/motion/estimation.h"
#include "encoder/motion/vectors.h"

namespace movra {
namespace {

// By quant_ratio_mode. Where the second pass keeps the intra decisions of the first, the fewer bits it has, the more an
// intra macroblock's fixed costs will weigh.
constexpr float intra_weights[] = {0, 1.1f, 1.05f, 1, 1, 0.95f, 0.95f};

// What an intra macroblock takes beyond a predicted one, in profile fast's estimate.
constexpr int intra_overhead_bits = 80;

Motion motion_of(Direction direction, MotionVector forward, MotionVector backward) {
    return {direction, direction.use_forward ? forward : MotionVector{},
            direction.use_backward ? backward : MotionVector{}};
}

// Whether profile fast's second pass searched this B picture's vectors again by their error alone. It then tries the
// motion of the macroblock before as well, as its first pass does, since a B macroblock that takes it and leaves no
// coefficients is skipped: searched without it, the reel's B pictures took 4.4 % more bytes at 2,000 kbit/s, and the
// whole stream lost 0.08 dB. A P picture tries no motion at all in the first pass only: tried in the second too, it
// took back 0.09 of the 0.20 dB that tape noise gains at 2,000 kbit/s.
bool searched_b_picture_again(const Site& site) {
    return site.picture.job.type == PictureType::b &&
           searches_vectors_again(site.picture.settings, site.picture.job.quantiser_x1000 / 1000.0f);
}

// The search looks at errors only. These motions may predict less well, but take far fewer bits to say: that of the
// macroblock before, and none at all.
class Alternatives {
public:
    Alternatives(const Site& site, const Motion& estimated) {
        // Where the second pass keeps the motion of the first, it tries no other, except in profile best, which
        // estimates it again. Profile fast's second pass keeps it always, as its first pass chose among these already,
        // or searches it again.
        if (site.second_pass() && site.profile() == EncoderProfile::fast && !searched_b_picture_again(site)) return;
        if (site.keeps_decisions && site.profile() != EncoderProfile::best) return;
        const bool b_picture = site.picture.job.type == PictureType::b, fast = site.profile() == EncoderProfile::fast;
        const Motion still = {{true, b_picture}, {}, {}};
        const Motion before = site.writer.previous_motion().value_or(estimated);
        const bool fits = stays_inside(site.geometry(), site.at, before.forward) &&
                          stays_inside(site.geometry(), site.at, before.backward);

        // Profile fast tries only the one that a skipped macroblock has.
        const bool tries_still = (!fast || !b_picture) && still != estimated;
        if (tries_still) motions_[count_++] = still;
        if ((!fast || b_picture) && fits && before != estimated && !(tries_still && before == still))
            motions_[count_++] = before;
    }

    const Motion* begin() const { return motions_.data(); }
    const Motion* end() const { return begin() + count_; }

private:
    std::array<Motion, 2> motions_;
    int count_ = 0;
};

// Into the trial that will code it, where reconstruction finds it if the trial wins. It is formed just before its
// macroblock is coded, so that the coder finds it in the cache. Inline: out of line, as the count of its motion's
// vectors made it, profile fast took 0.6 % more instructions.
[[gnu::always_inline]] inline Prediction predict(const Site& site, const Motion& motion, Trial& trial,
                                                 MacroblockSamples<int16_t>& residual) {
    const Energy energy =
        predict_macroblock(site.picture.settings, site.picture.job, site.at, motion, trial.prediction, residual);
    const MotionCost cost = motion_cost(site, motion, trial.coded);
    return {motion, trial.prediction, residual, energy, cost.cost, cost.vector_bits};
}

// The direction that motion estimation found; a P picture's is forward.
Direction estimated_direction(const PictureJob& job, const MacroblockRecord& record) {
    return job.type == PictureType::p ? Direction{true, false} : record.saved_direction;
}

// The vectors and, in a B picture, the direction that motion estimation found.
Motion estimated_motion(const PictureJob& job, const MacroblockRecord& record) {
    return motion_of(estimated_direction(job, record), record.fwd_halfpel, record.bwd_halfpel);
}

// By the estimated motion. Once a macroblock, in its caller: called apart it cost profile fast 0.4 % more instructions.
[[gnu::always_inline]] inline Prediction estimated_prediction(const Site& site, Trial& trial,
                                                              MacroblockSamples<int16_t>& residual) {
    return predict(site, estimated_motion(site.picture.job, site.record), trial, residual);
}

// What a prediction promises before it is coded. Its bits count twice, since coding will take some of its error away.
Cost estimated_cost(const Prediction& prediction) {
    return Cost{prediction.energy.total()} * cost_per_squared_sample + 2 * prediction.motion_cost;
}

// As predict(), for an alternative that is tried only where 20 x its estimate comes to `most` or less. Its chroma can
// only add to the estimate, so it is predicted only where the luma alone leaves the alternative that chance. Empty
// where the alternative is not tried.
std::optional<Prediction> predict_alternative(const Site& site, const Motion& motion, Trial& trial,
                                              MacroblockSamples<int16_t>& residual, Cost most) {
    const EncSettings& settings = site.picture.settings;
    const Energy luma = predict_luma(settings, site.picture.job, site.at, motion, trial.prediction, residual);
    const MotionCost cost = motion_cost(site, motion, trial.coded);
    Prediction prediction = {motion, trial.prediction, residual, luma, cost.cost, cost.vector_bits};
    if (20 * estimated_cost(prediction) > most) return std::nullopt;
    prediction.energy.chroma = predict_chroma(settings, site.picture.job, site.at, motion, trial.prediction, residual);
    if (20 * estimated_cost(prediction) > most) return std::nullopt;
    return prediction;
}

// The source's luma_activity(). The first pass has it from the analysis; the second pass reads its pictures again
// without, and so do one-pass VBR's samples.
int source_activity(const Site& site) {
    const PictureRecord& record = site.picture.job.source->picture_record;
    if (site.second_pass() || !record.analysed) return luma_activity(site.source);
    return luma_activity(record.macroblocks[site.index]);
}

// Whether the decisions are for a later pass, which codes at other steps.
bool passes_follow(const Site& site) { return site.picture.pass.current_pass < site.picture.settings.pass_count(); }

// Profile fast codes only the choice that promises most. Between the kinds, that is intra where the prediction leaves
// more than the source holds about its mean by an intra macroblock's overhead, and inter where it leaves no more than
// the source holds. In between, the estimate can't tell: most of all at coarse steps, where the overhead weighs far
// more and neither residual is coded, so that each is all error. Where the pass codes what it decides, both kinds are
// coded there. The first of two passes keeps to the estimate, whose decisions serve the second's coarser steps better
// than those that trials make at the first pass's own.
Trial& decide_by_estimate(const Site& site, std::array<Trial, 2>& trials) {
    Trial *best_trial = &trials[0], *other_trial = &trials[1];
    MacroblockSamples<int16_t> estimated_residual, other_residual;  // there is one alternative at the most
    Prediction best = estimated_prediction(site, *best_trial, estimated_residual);
    for (const Motion& motion : Alternatives(site, best.motion)) {
        const Prediction other = predict(site, motion, *other_trial, other_residual);
        if (estimated_cost(other) < estimated_cost(best)) {
            best = other;
            std::swap(best_trial, other_trial);
        }
    }
    Trial &inter = *best_trial, &intra = *other_trial;
    // The second pass predicts what the first predicted. Where it decides again, it predicts what the first coded
    // intra only where the prediction leaves less than the source holds: in between, the first pass's finer step
    // judged better than the estimate can at a coarse one.
    if (site.second_pass()) {
        if (site.record.intra && luma_activity(site.source) <= best.energy.luma) {
            try_intra(site, intra);
            return intra;
        }
        try_inter(site, best, inter);
        return inter;
    }
    const int activity = source_activity(site);
    const Cost intra_overhead = Cost{intra_overhead_bits} * site.lambda / cost_per_squared_sample;
    if (activity + intra_overhead < best.energy.luma) {
        try_intra(site, intra);
        return intra;
    }
    try_inter(site, best, inter);
    if (passes_follow(site) || activity > best.energy.luma) return inter;
    try_intra(site, intra);
    return intra.cost < inter.cost ? intra : inter;
}

// A cost from which `weight` x cost, as a float, is sure to come to `rival` or more.
Cost losing_cost(float weight, Cost rival) {
    const double share = static_cast<double>(rival) / weight;
    return static_cast<Cost>(std::ceil(share + std::abs(share) * 1e-6)) + 1;
}

// How much more than the estimated motion's an alternative's estimate may promise, in twentieths of it, and still be
// tried. Those that promise 10 % more lose all but always: on grain one in eighteen won, and weighing the others, even
// with the cost to beat as their ceiling, took a twentieth of a two-pass run's instructions, for 0.01 dB in profile
// normal and 0.01 to 0.02 dB in profile best on the reel, grain and interlaced footage. Profile best leaves out those
// that promise 5 % more too: they took another 3 to 5 % of its instructions on grain, for 0.01 dB at most. Profile
// normal leaves out in progressive pictures all that promise more than the estimate: those up to 10 % above took 8 %
// of its instructions on grain at code 4, for 0.01 dB on the reel and none on grain; on interlaced footage they were
// worth 0.02 to 0.04 dB.
int tried_margin(const Site& site) {
    if (site.profile() == EncoderProfile::best) return 21;
    return site.picture.syntax.interlaced ? 22 : 20;
}

// The other profiles code every choice that stands a chance, and take the cheapest.
Trial& decide_by_trial(const Site& site, std::array<Trial, 2>& trials) {
    Trial *best = &trials[0], *other = &trials[1];
    MacroblockSamples<int16_t> estimated_residual;
    const Prediction estimated = estimated_prediction(site, *best, estimated_residual);
    try_inter(site, estimated, *best);
    for (const Motion& motion : Alternatives(site, estimated.motion)) {
        MacroblockSamples<int16_t> residual;
        const std::optional<Prediction> prediction =
            predict_alternative(site, motion, *other, residual, tried_margin(site) * estimated_cost(estimated));
        if (!prediction) continue;
        try_inter(site, *prediction, *other, best);
        if (other->cost < best->cost) std::swap(best, other);
    }
    if (site.keeps_decisions || !best->coded.pattern || source_activity(site) > 2 * estimated.energy.luma) return *best;
    const float weight = passes_follow(site) ? intra_weights[site.picture.settings.quant_ratio_mode()] : 1;
    if (!try_intra(site, *other, losing_cost(weight, best->cost))) return *best;
    return weight * other->cost < best->cost ? *other : *best;
}

// In the second pass a macroblock keeps its recorded DCT type, and its recorded kind and motion unless its quantiser is
// far coarser than the first pass's, or, in profile normal, at half its step or finer; profile fast then decides again
// only whether to predict what the first pass coded intra, and takes the motion that the estimate gives. Whether it
// needs coefficients, or can be skipped, follows anew from the quantiser and the references.
Trial& decide(const Site& site, std::array<Trial, 2>& trials) {
    if (site.picture.detail == bare_detail) {
        try_bare(site, trials[0]);
    } else if (site.picture.job.type == PictureType::i || (site.record.intra && site.keeps_decisions)) {
        try_intra(site, trials[0]);
    } else if (site.profile() == EncoderProfile::fast) {
        return decide_by_estimate(site, trials);
    } else {
        return decide_by_trial(site, trials);
    }
    return trials[0];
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
        const MacroblockRecord& before = site.picture.job.context->macroblocks[site.index - 1];
        record.side_fwd_halfpel = before.side_fwd_halfpel;
        record.side_bwd_halfpel = before.side_bwd_halfpel;
    }
    if (coded.motion.forward == MotionVector{}) record.side_fwd_halfpel = {};
    if (coded.motion.backward == MotionVector{}) record.side_bwd_halfpel = {};
}

void code_macroblock(const PictureCoding& picture, SliceWriter& writer, int index, std::array<Trial, 2>& trials) {
    // Noise at a fine quantiser can be too much for a decoder; such a macroblock gets a coarser code of its own.
    for (int code = picture.quantiser_codes[index];; ++code) {
        const Site site(picture, writer, index, code);
        Trial& trial = decide(site, trials);
        if (code < max_quantiser_code && writer.is_too_long(trial.coded)) continue;

        if (picture.pass.side_info_flag) record_decisions(site, trial.coded);
        if (site.reconstructed()) reconstruct(site, trial);
        return writer.put_macroblock(trial.coded);
    }
}

// Asks for what the macroblock reads and writes, `prefetched_ahead` of its coding: without, the compensation kernels
// took three and a half to five times their share of instructions in time, waiting on their loads. By the estimated
// direction and vectors as they stand in the record: the asking reads no vector of a direction not taken, so they are
// not set to zero, as estimated_motion() sets them for the prediction.
void prefetch_macroblock(const PictureCoding& picture, int index, Position at) {
    const PictureJob& job = picture.job;
    const MacroblockRecord& record = job.context->macroblocks[index];
    const Motion estimated{estimated_direction(job, record), record.fwd_halfpel, record.bwd_halfpel};
    prefetch_macroblock(picture.settings.geometry, job, at, job.type == PictureType::i ? nullptr : &estimated,
                        picture.reconstructed());
}

}  // namespace

void code_macroblock_row(const PictureCoding& picture, int row) {
    const int first = row * picture.syntax.mb_width, end = first + picture.syntax.mb_width;
    const bool counts_only = !picture.slice_bits.empty();
    SliceWriter writer(picture.job.context->slices[row], picture.syntax, row, picture.quantiser_codes[first],
                       counts_only);
    std::array<Trial, 2> trials;
    // The row's places, counted here: taken from the index, each would cost a division.
    const auto at = [&](int index) { return Position{16 * (index - first), 16 * row}; };
    for (int index = first; index < std::min(first + prefetched_ahead, end); ++index) {
        prefetch_macroblock(picture, index, at(index));
    }
    for (int index = first; index < end; ++index) {
        const int ahead = index + prefetched_ahead;
        if (ahead < end) prefetch_macroblock(picture, ahead, at(ahead));
        code_macroblock(picture, writer, index, trials);
    }
    if (counts_only) picture.slice_bits[row] = writer.counted_bits();
}

}  // namespace movra
