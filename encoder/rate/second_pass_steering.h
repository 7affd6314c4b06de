// The base quantiser of each GOP of the second pass: the plan's, corrected by what the GOPs before it have shown.
#pragma once

#include <cstdint>

#include "encoder/rate/average_bitrate.h"
#include "encoder/rate/first_pass_sizes.h"
#include "encoder/rate/model_error.h"
#include "encoder/rate/picture_quants.h"

namespace movra {

// Lasts for the pass.
struct Steering {
    BitPlan plan;
    AverageBitrateControl drift = {};
    ModelError model_error = {};
};

// Where the model plans every GOP, the error that the GOPs' own curves tell of it before any GOP is coded, so that the
// first GOPs code where the later ones will: a mean, by the GOPs' planned bits, of how far the step at which a GOP's
// curve spends its plan lies from the model's. Only a chord on the plan's side of the first pass tells it: one to a
// coarser probe, which codes in the ratios, for a plan coarser than the first pass; one to a finer probe, which codes
// at one step, for a plan finer than the first pass, its step taken over to the ratios at the same cost
// (base_in_ratios). Clean film at 2,000 kbit/s, its first GOPs probed at 8 and planned at 3.5, lost 0.01 to 0.03 dB
// with its chords past the plan. At 4,000 kbit/s, probed at one step at 2.0 to 2.3, the model put its first GOPs
// at 2.18 and 2.09 in the ratios, where they spent 0.71 and 0.81 of their plans; the error learnt from the GOPs alone
// reached -0.6 octaves; from their curves the first came to 0.85, and the clip gained 0.04 to 0.07 dB. Interlaced
// footage at 4,000 kbit/s, whose bits fall with the step to the power of 1.8 there, came out at 0.69 of its first GOP's
// plan at 5.6 where the steering learnt from the GOPs alone, and the GOPs after it made that up finer, at 4.0 to 4.5.
// `quant_ratio_mode` is the run's (set_picture_quants).
ModelError model_error_from_curves(const BitPlan& plan, const FirstPassSizes& sizes, float first_pass_quantiser,
                                   int quant_ratio_mode);

// Once for every GOP, before it is coded; the arguments are those of adjust_average_bitrate.
AverageAdjustment steered_base(Steering& steering, int gop, int64_t spent_bits, int frames_left, int mb_count);

// The share of its plan that a GOP coded by its own curve is to spend: as the GOPs still to come, each in proportion to
// its plan, it answers what the stream stands off its plan before it, short or over. Such a GOP meets its aim within a
// few percent, but its step, taken on the curve for its plan alone, would answer none of what the GOPs before it
// missed: clean film at 5,000 kbit/s, whose first two GOPs spent 0.57 and 0.76 of their plans by the model, ended
// 2.2 % short, the GOPs after them each at their plans. The last GOP answers all that is left, as far as the share
// goes.
float share_answering_drift(const BitPlan& plan, int gop, int64_t spent_bits);

// The base at which a GOP steered at `base`, its types at `steered`, was coded in the end, at `coded`: moved as its
// steps were, where they all moved by one factor, as the rate guard raises them. Where `fine_steps` moved a GOP in its
// ratios to one step, or split its types between two, and the types' shares are known, the base at which the steered
// quantisers cost what the coded ones do.
// Film at 4,000 kbit/s, taken from the I picture alone: a GOP steered at 1 / 2 / 2.15 and coded at 1.63 throughout was
// learnt as coded at a base of 2.4 rather than 1.4, and at 1.27 of its plan; the two GOPs after it came out at 0.76 and
// 0.81 of theirs, and the stream with pulldown ended 0.97 % short.
float coded_base(const BitPlan& plan, int gop, float base, const PictureQuants& steered, const PictureQuants& coded);

// Once for every GOP that was accepted: it came out at these picture bits at that base quantiser.
void learn_from_gop(Steering& steering, const FirstPassSizes& sizes, int gop, float base, float bits,
                    float first_pass_quantiser);

}  // namespace movra
