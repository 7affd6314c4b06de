#include "encoder/rate/fine_steps.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

#include "encoder/base/numbers.h"
#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

// A step that can be coded: at a whole code, with the matrices scaled so.
struct CodableStep {
    int code;
    int sixteenths;
};

float step_of(CodableStep step) { return quantiser_scales[step.code] * step.sixteenths / float{unscaled_matrices}; }

// From code 1 to code 2, the flat non-intra entry at code 1. A decoder truncates a reconstruction towards zero, and
// level 1, the most frequent one at these steps, comes out at 3/32 of the entry: these are the entries at which it
// loses less than half a unit. At the others the steps lie no higher than split rows: clean film at 18 and 20
// sixteenths 0.4 and 0.3 dB under the curve through codes 1 and 2, at 22 to 24 on it or above.
constexpr int sixteenths_above_code_one[] = {22, 23, 24, 25, 26};

// Beyond the last of those, a GOP at one step codes at code 2 with its matrices scaled down. Noise that falls into the
// dead zone there costs several times as much at 26 sixteenths of code 1 as at code 2: the panned still under light
// noise at constant quantisers (profile normal) spends 3,132 kbit/s at code 2 and 9,738 at 26 sixteenths of code 1; at
// code 2 with its matrices at 15 and 14 sixteenths 4,024 and 6,614 kbit/s at 47.83 and 48.30 dB, 0.12 and 0.11 dB above
// the mixture of the two steps around them, although level 1 loses up to 0.8 of a unit to the truncation there. A GOP
// with a curve through its probe takes them too: the same still, whose probes put half its GOPs' bits falling just
// slower than the square of the step, had those GOPs at one step choose between 26 sixteenths of code 1 and code 2
// alone (profile fast, 4,000 kbit/s), and two of them spend 3.7 and 3.3 of their plans at 23 and 22 sixteenths, where
// the maximum coded them again, once and five times, to 2.5 and 2.4.
constexpr int sixteenths_below_code_two[] = {14, 15};

// Whole codes below code 2 hold against the steps up to this one (whole_codes_hold).
constexpr CodableStep last_above_code_one = {1, sixteenths_above_code_one[std::size(sixteenths_above_code_one) - 1]};

// The steps from `code` up to the next code. From code 2 on, level 1 comes out at three times the code's step or more,
// and what the truncation takes is a small part of it: at code 3 with the entry at 17 to 21 the noisy pan and the reel
// lay within 0.07 dB of the curve through codes 3 and 4, and 0.05 to 0.24 dB above the mixture of the two.
std::vector<CodableStep> codable_steps(int code, bool one_step) {
    std::vector<CodableStep> steps = {{code, unscaled_matrices}};
    if (code == 1) {
        for (int sixteenths : sixteenths_above_code_one) steps.push_back({code, sixteenths});
        if (one_step) {
            for (int sixteenths : sixteenths_below_code_two) steps.push_back({code + 1, sixteenths});
        }
    } else {
        for (int sixteenths = unscaled_matrices + 1; step_of({code, sixteenths}) < quantiser_scales[code + 1];
             ++sixteenths)
            steps.push_back({code, sixteenths});
    }
    steps.push_back({code + 1, unscaled_matrices});
    return steps;
}

// A GOP's bits vary about what they are expected to be: so much is left to the maximum. The last GOP leaves none, as
// nothing after it takes up what it misses, nor a GOP that goes by its curve, which misses by less: the rate guard
// codes it again where it ends beyond the maximum. Film at 7,500 kbit/s plans most GOPs at 0.96 of the maximum:
// with a tenth left it came to -12.0 / -8.0 / -6.7 % (fast / normal / best), with a twentieth -1.6 / -1.9 / -1.8 %,
// with none -0.6 / -0.8 / -0.6 %.
constexpr float margin_to_maximum = 0.9f;

// Of a GOP's plan: split rows, which lie below the steps around them, have to leave what is owed nearer to none by so
// much more than the nearer step does. Film 6,000 with 0.1: 53.24 / 53.47 / 53.58 dB (fast / normal / best), with
// 0.15: 53.24 / 53.52 / 53.69; film 7,500 within 0.6 / 0.6 / 0.6 % and 0.6 / 0.8 / 0.6 %.
constexpr float split_rows_gain = 0.15f;

// Whole codes in a GOP's ratios below code 2 hold where its curve has them within so much of its plan, and where its
// plan leaves the maximum so much room that later GOPs can make up what they miss. Reel, fast / normal / best: with the
// plan up to 0.9 of the maximum, 7,000 kbit/s 49.69 / 49.93 / 50.08 dB; with up to 0.95, 7,500 -1.05 / -0.80 / -0.72 %;
// with up to 0.93, 49.71 / 50.07 / 50.15 dB and -0.59 / -0.80 / -0.72 %; with no room asked, 7,500 -1.07 / -0.58 /
// -0.82 %, and within a fifth of the plan -1.65 / -0.75 / -0.86 %. Its plans reach 0.925 of the maximum at 7,000
// kbit/s, 0.956 at 7,500.
constexpr float whole_codes_miss = 0.25f;
constexpr float whole_codes_room = 0.93f;

float finest_step(const PictureQuants& quants) {
    return quantiser_scale(std::min({quants.q_i, quants.q_p, quants.q_b}));
}

// Below code 2 a GOP codes at such a step only where all its types lie below code 2: the plan gives the others whole
// codes. From code 2 on, a GOP at one step between two codes, and from code 3 on one in its ratios with a type between
// two codes. At code 2 a decoder reconstructs every level exactly, and at 17 to 23 sixteenths truncates levels 1 and 2
// by up to 0.94, a third of the step: there the reel lost 0.03 dB and the interlaced clip 0.08 with the finest type of
// a GOP in its ratios at a scaled step, and held from code 3 on.
bool codes_between(const PictureQuants& quants) {
    const auto [finest, coarsest] = std::minmax({quants.q_i, quants.q_p, quants.q_b});
    if (finest < 2) return coarsest < 2;
    const auto between = [](float quantiser) {
        return quantiser < max_quantiser && quantiser != std::floor(quantiser);
    };
    if (finest == coarsest) return between(finest);
    return finest >= 3 && (between(quants.q_i) || between(quants.q_p) || between(quants.q_b));
}

FineSteps scaled_to(const PictureQuants& quants, float step, int matrix_sixteenths) {
    FineSteps fine = {{matrix_sixteenths, matrix_sixteenths, matrix_sixteenths}, quants};
    const float factor = step / finest_step(quants);
    for (PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
        fine.quants[type] = scaled_quantiser(quants[type], factor);
    }
    return fine;
}

FineSteps at_step(const PictureQuants& quants, CodableStep step) {
    return scaled_to(quants, step_of(step), step.sixteenths);
}

// A GOP in its ratios codes its finest type at the step that can be coded, through matrices of its own, and the others
// at their fractions, moved with it, over the GOP's matrices. With the others' steps scaled too, their rows split over
// the scaled matrices or each at a step of its own, the reel lost 0.05 to 0.2 dB; the finest type alone loses next to
// nothing there, and on noise, where the rate falls off a cliff between two codes, gains what all of them do.
FineSteps finest_through_own_matrices(FineSteps fine) {
    const float finest = std::min({fine.quants.q_i, fine.quants.q_p, fine.quants.q_b});
    for (PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
        if (fine.quants[type] != finest) fine.matrix_sixteenths[type] = unscaled_matrices;
    }
    return fine;
}

bool at_one_step(const PictureQuants& quants) { return quants.q_i == quants.q_p && quants.q_i == quants.q_b; }

bool at_one_step_below_two(const PictureQuants& quants) { return at_one_step(quants) && quants.q_i < 2; }

float extra_bits(const FineStepBudget& budget, float planned_step, float coded_step) {
    if (budget.curve) return bits_at(*budget.curve, scaled_quantiser(min_quantiser, coded_step)) - aimed_bits(budget);
    return budget.planned_bits * (std::pow(planned_step / coded_step, budget.exponent) - 1);
}

// The two steps that can be coded around the finest one planned; both the first where it lies at or below it.
struct StepsAround {
    CodableStep finer, coarser;
};

StepsAround steps_around(const PictureQuants& planned) {
    const std::vector<CodableStep> steps =
        codable_steps(static_cast<int>(std::min({planned.q_i, planned.q_p, planned.q_b})), at_one_step(planned));
    const auto coarser = std::ranges::lower_bound(steps, finest_step(planned), {}, step_of);
    return {coarser == steps.begin() ? *coarser : coarser[-1], *coarser};
}

// Noise at one step below code 2 goes by the exponent its GOPs showed there, where that is steeper than the plan's.
FineStepBudget with_noise_exponent(FineStepBudget budget, const PictureQuants& planned) {
    if (!budget.curve && at_one_step_below_two(planned)) {
        budget.exponent = std::max(budget.exponent, noise_exponent(budget.noise_costs));
    }
    return budget;
}

// The mean of what the GOPs coded at this step spent over their first pass's bits, in octaves; none where none was.
std::optional<float> noise_octaves_at(const NoiseStepCosts& costs, float step) {
    // Steps that can be coded lie a nineteenth of an octave apart or more; those that the rate guard raised, between.
    constexpr float same_step_octaves = 0.01f;
    float sum = 0;
    int count = 0;
    for (size_t k = 0; k < costs.octaves_of_step.size(); ++k) {
        if (std::abs(costs.octaves_of_step[k] - std::log2(step)) <= same_step_octaves)
            sum += costs.octaves_of_bits[k], ++count;
    }
    return count > 0 ? std::optional(sum / count) : std::nullopt;
}

// What noise at one step below code 2 is expected to spend over its plan at a step that can be coded, where GOPs were
// coded there: what they spent over their first pass's bits, in proportion to its own. The rate falls off a cliff
// within that octave, faster towards code 1, and no one exponent holds between the steps: the panned still (profile
// normal, 4,000 kbit/s) had its GOPs at 16, 15 and 14 sixteenths of code 2 spend 3.97, 4.95 and 8.11 of their first
// pass's bits, a slope of 3.4 and then 7.2. Nor does the plan hold at the steered step: a GOP steered at 1.80, between
// 14 and 15 sixteenths, for which the exponent through them all (4.7) expected 0.83 of its plan at 15, spent 0.99 of it
// there.
std::optional<float> measured_noise_extra_bits(const FineStepBudget& budget, const PictureQuants& planned,
                                               CodableStep step) {
    if (budget.curve || !at_one_step_below_two(planned) || budget.first_pass_bits <= 0) return std::nullopt;
    const std::optional<float> octaves = noise_octaves_at(budget.noise_costs, step_of(step));
    if (!octaves) return std::nullopt;
    return budget.first_pass_bits * std::exp2(*octaves) - budget.planned_bits;
}

float noise_extra_bits(const FineStepBudget& budget, const PictureQuants& planned, CodableStep step) {
    return measured_noise_extra_bits(budget, planned, step)
        .value_or(extra_bits(budget, finest_step(planned), step_of(step)));
}

// The steps up to code 2 coarser than the two around, at which GOPs of noise were coded, with what they are expected to
// spend there. The steering sets a noise GOP's step by the plan's exponent, which the cliff puts finer than the step
// that spends its plan: the panned still (profile best, 4,000 kbit/s) had GOPs steered at 1.73 to 1.79, where the two
// steps around are 26 sixteenths of code 1 and 14 of code 2, or 14 and 15 before any GOP was coded at 14. Three of them
// took 14 and spent 1.4 to 1.75 of their plans, where 15 spent 0.94 to 1.01 of theirs, and the stream ended 1.1 % over.
struct NoiseStep {
    CodableStep step;
    float extra;
};

std::vector<NoiseStep> coarser_noise_steps(const FineStepBudget& budget, const PictureQuants& planned,
                                           CodableStep coarser) {
    std::vector<NoiseStep> steps;
    for (const CodableStep step : codable_steps(1, true)) {
        if (step_of(step) <= step_of(coarser)) continue;
        if (const auto measured = measured_noise_extra_bits(budget, planned, step)) steps.push_back({step, *measured});
    }
    return steps;
}

// The quantisers to move to a step that can be coded: where the GOP's curve spends its plan below code 2 and the
// steering's whole codes don't hold, every picture at the step where it spends its aim, up to code 2. Its plan, not its
// aim, tells whether it codes so: a GOP on the curve's edge at code 2 otherwise went from whole codes to code 2 for a
// share of 1.007 (0.95 of its plan against 0.89), and film best at 4,000 kbit/s lost 0.04 dB.
PictureQuants quants_to_move(const PictureQuants& planned, const FineStepBudget& budget) {
    if (!budget.curve || whole_codes_hold(planned, budget)) return planned;
    if (quantiser_for(*budget.curve, budget.planned_bits) >= 2) return planned;
    return constant_quants(std::min(quantiser_for(*budget.curve, aimed_bits(budget)), 2.f), 1, 1);
}

constexpr CodableStep code_one = {1, unscaled_matrices}, code_two = {2, unscaled_matrices};

// Finer than the first scaled step above code 1, code 1 splits its rows with code 2, and its bits are theirs in
// proportion.
float coded_extra_bits(const FineStepBudget& budget, float planned_step, float coded_step) {
    const float one = step_of(code_one), two = step_of(code_two);
    if (coded_step <= one || coded_step >= step_of({1, sixteenths_above_code_one[0]})) {
        return extra_bits(budget, planned_step, coded_step);
    }
    return std::lerp(extra_bits(budget, planned_step, one), extra_bits(budget, planned_step, two),
                     (coded_step - one) / (two - one));
}

// The step between codes 1 and 2 whose split rows are expected to spend these bits over the plan.
float split_rows_step(const FineStepBudget& budget, float planned_step, float extra) {
    const float one = step_of(code_one), two = step_of(code_two);
    const float at_one = extra_bits(budget, planned_step, one), at_two = extra_bits(budget, planned_step, two);
    return std::lerp(one, two, std::clamp((at_one - extra) / (at_one - at_two), 0.f, 1.f));
}

// A GOP on its curve between code 1 and the first scaled step: of the two, the one that leaves what is owed nearer to
// none, code 1 only up to the maximum; split rows where they leave it nearer by more than `split_rows_gain`. Where the
// types' shares are known and the plan leaves the maximum room, the types may take the two steps instead, code 1 in the
// order in which they serve as references, where that leaves what is owed nearer still: each type then lies on the
// curve, where split rows lie below it. Clean film at 6,000 kbit/s split the rows of a third of its GOPs there, each
// 0.2 to 0.4 dB below its chord through codes 1 and 2; with the types split, fast / normal / best 53.23 / 53.53 / 53.72
// -> 53.27 / 53.62 / 53.90 dB, 7,000 kbit/s +0.21 / +0.20 / +0.13. Near the maximum the GOPs after one that falls short
// cannot make it up: with the plan up to the maximum, film at 7,500 kbit/s ended 2.5 to 3.3 % short.
FineSteps from_code_one_on_curve(const PictureQuants& planned, const FineStepBudget& budget, float owed_bits,
                                 float step) {
    constexpr CodableStep first_scaled = {1, sixteenths_above_code_one[0]};
    const float one_extra = extra_bits(budget, step, step_of(code_one));
    const float scaled_extra = extra_bits(budget, step, step_of(first_scaled));
    const float most_extra = budget.most_bits - aimed_bits(budget);
    const auto miss = [&](float extra) { return std::abs(owed_bits + extra); };
    const bool one_nearer = one_extra <= most_extra && miss(one_extra) < miss(scaled_extra);
    const float split_extra = std::clamp(-owed_bits, scaled_extra, std::min(one_extra, most_extra));
    const float step_miss = miss(one_nearer ? one_extra : scaled_extra);
    const bool split_rows =
        most_extra > scaled_extra && miss(split_extra) + split_rows_gain * budget.planned_bits < step_miss;

    FineSteps best = split_rows ? scaled_to(planned, split_rows_step(budget, step, split_extra), unscaled_matrices)
                                : at_step(planned, one_nearer ? code_one : first_scaled);
    float best_miss = split_rows ? miss(split_extra) + split_rows_gain * budget.planned_bits : step_miss;
    if (budget.planned_bits > whole_codes_room * budget.most_bits) return best;
    FineSteps split_types = at_step(planned, first_scaled);
    float share_at_one = 0;
    for (const PictureType type : {PictureType::i, PictureType::p}) {
        split_types.quants[type] = min_quantiser, split_types.matrix_sixteenths[type] = unscaled_matrices;
        share_at_one += budget.type_shares[static_cast<int>(type) - 1];
        const float extra = std::lerp(scaled_extra, one_extra, share_at_one);
        if (share_at_one > 0 && extra <= most_extra && miss(extra) < best_miss) {
            best = split_types, best_miss = miss(extra);
        }
    }
    return best;
}

}  // namespace

FineSteps fine_steps(const PictureQuants& steered, const FineStepBudget& given, float owed_bits) {
    const PictureQuants planned = quants_to_move(steered, given);
    if (!codes_between(planned)) return {{}, planned};
    const FineStepBudget budget = with_noise_exponent(given, planned);

    const float step = finest_step(planned);
    const auto [finer, coarser] = steps_around(planned);
    const bool from_code_one =
        step_of(finer) < step_of(coarser) && finer.code == 1 && finer.sixteenths == unscaled_matrices;
    if (budget.curve && from_code_one) return from_code_one_on_curve(planned, budget, owed_bits, step);
    const float finer_extra = noise_extra_bits(budget, planned, finer);
    const float coarser_extra = noise_extra_bits(budget, planned, coarser);
    const float margin = budget.last_gop || budget.curve ? 1 : margin_to_maximum;
    const auto nearer_than = [&](float extra, float other) {
        return std::abs(owed_bits + extra) < std::abs(owed_bits + other);
    };
    const auto nearer = [&](float extra) { return nearer_than(extra, coarser_extra); };
    const auto coded_at = [&](CodableStep codable) {
        const FineSteps fine = at_step(planned, codable);
        return finest_step(planned) < quantiser_scales[2] ? fine : finest_through_own_matrices(fine);
    };
    if (aimed_bits(budget) + finer_extra <= margin * budget.most_bits) {
        // Of the coarser steps, the one that leaves the least owed.
        NoiseStep chosen = {coarser, coarser_extra};
        for (const NoiseStep& further : coarser_noise_steps(budget, planned, coarser)) {
            if (nearer_than(further.extra, chosen.extra)) chosen = further;
        }
        return coded_at(nearer_than(finer_extra, chosen.extra) ? finer : chosen.step);
    }
    // The rate guard codes a GOP on its curve again where it ends beyond the maximum: the finer step spends that.
    if (budget.curve) return coded_at(nearer(budget.most_bits - aimed_bits(budget)) ? finer : coarser);
    // Code 1 would come near the maximum. While the GOPs that take the two steps keep what is owed within one GOP's
    // difference between them, the coarser one; short by more, the rows split with code 2 to make it up.
    const float most_extra = margin * budget.most_bits - aimed_bits(budget);
    const bool short_of_steps = owed_bits < coarser_extra - finer_extra;
    if (!from_code_one || !short_of_steps || most_extra <= coarser_extra) return coded_at(coarser);
    const float split_extra = std::clamp(-owed_bits, coarser_extra, most_extra);
    if (!nearer(split_extra)) return at_step(planned, coarser);
    return scaled_to(planned, split_rows_step(budget, step, split_extra), unscaled_matrices);
}

float fine_step_extra_bits(const PictureQuants& steered, const PictureQuants& coded, const FineStepBudget& given) {
    const PictureQuants planned = quants_to_move(steered, given);
    if (!codes_between(planned)) return 0;
    const FineStepBudget budget = with_noise_exponent(given, planned);
    for (const CodableStep step : codable_steps(1, true)) {
        if (std::abs(finest_step(coded) / step_of(step) - 1) >= 1e-4f) continue;
        if (const auto measured = measured_noise_extra_bits(budget, planned, step)) return *measured;
    }
    const bool one_step = at_one_step(coded);
    if (!budget.curve || one_step) return coded_extra_bits(budget, finest_step(planned), finest_step(coded));
    float extra = 0;
    for (const PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
        extra += budget.type_shares[static_cast<int>(type) - 1] *
                 coded_extra_bits(budget, finest_step(planned), quantiser_scale(coded[type]));
    }
    return extra;
}

// Where no curve sets it, the share is 1 and the aim the plan. No nearer the maximum than a tenth, unless planned
// there: coded beyond it, the rate guard codes the GOP again, coarser, and its curve learns a miss that is none. Up to
// the maximum itself the reel fast at 7,500 kbit/s lost 0.21 dB. Whole codes keep the plan (whole_codes_hold): they are
// the steering's, which answers the drift itself.
float aimed_bits(const FineStepBudget& budget) {
    return std::min(budget.planned_bits * budget.drift_share,
                    std::max(budget.planned_bits, margin_to_maximum * budget.most_bits));
}

bool whole_codes_hold(const PictureQuants& steered, const FineStepBudget& budget) {
    const bool one_step = at_one_step(steered);
    if (!budget.curve || one_step) return false;
    if (budget.planned_bits > whole_codes_room * budget.most_bits) return false;
    const float on_curve = quantiser_for(*budget.curve, budget.planned_bits);
    if (quantiser_scale(on_curve) > step_of(last_above_code_one)) return false;
    const float base = std::max(on_curve, min_quantiser);
    const float bits =
        bits_at(*budget.curve, base) * relative_cost(steered, base, budget.curve->exponent, budget.type_shares);
    return std::abs(bits - budget.planned_bits) <= whole_codes_miss * budget.planned_bits;
}

bool codes_by_curve(const PictureQuants& steered, const FineStepBudget& budget) {
    return budget.curve && codes_between(quants_to_move(steered, budget));
}

void measure_noise_step(NoiseStepCosts& costs, const PictureQuants& coded, int64_t bits, int first_pass_bits) {
    if (!at_one_step(coded) || coded.q_i > 2 || bits <= 0 || first_pass_bits <= 0) return;
    costs.octaves_of_step.push_back(std::log2(finest_step(coded)));
    costs.octaves_of_bits.push_back(static_cast<float>(std::log2(static_cast<double>(bits) / first_pass_bits)));
}

float noise_exponent(const NoiseStepCosts& costs) {
    const size_t n = costs.octaves_of_step.size();
    if (n < 2) return 0;
    double mean_step = 0, mean_bits = 0;
    for (size_t k = 0; k < n; ++k) mean_step += costs.octaves_of_step[k], mean_bits += costs.octaves_of_bits[k];
    mean_step /= n, mean_bits /= n;
    double spread = 0, together = 0;
    for (size_t k = 0; k < n; ++k) {
        const double at = costs.octaves_of_step[k] - mean_step;
        spread += at * at, together += at * (costs.octaves_of_bits[k] - mean_bits);
    }
    // Steps less than a sixteenth of an octave apart tell nothing of the slope.
    if (spread < n * 0.0625 * 0.0625 / 4) return 0;
    return static_cast<float>(std::max(-together / spread, 0.0));
}

float coded_quantiser(float quantiser, int matrix_sixteenths) {
    if (matrix_sixteenths == unscaled_matrices) return quantiser;
    return scaled_quantiser(quantiser, static_cast<float>(unscaled_matrices) / matrix_sixteenths);
}

float step_of_coded(float coded, int matrix_sixteenths) {
    if (matrix_sixteenths == unscaled_matrices) return coded;
    return scaled_quantiser(coded, static_cast<float>(matrix_sixteenths) / unscaled_matrices);
}

QuantMatrices scaled_matrices(QuantMatrices matrices, int matrix_sixteenths) {
    if (matrix_sixteenths == unscaled_matrices) return matrices;
    for (QuantMatrix* matrix : {&matrices.intra_matrix, &matrices.nonintra_matrix}) {
        for (int16_t& entry : *matrix) entry = nint<int16_t>(entry * matrix_sixteenths / float{unscaled_matrices});
    }
    return clamped(matrices);
}

}  // namespace movra
