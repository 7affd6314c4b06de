// Steps between two codes, through the quantiser matrices.
//
// A fraction between two codes of the quantiser scale splits a picture's rows between their steps: about what coding
// some GOPs at one code and the rest at the other gives. A GOP that the plan puts at such a step codes at one of a few
// steps between instead, as the finer code with its matrices scaled up. Between codes 1 and 2, where the step doubles,
// clean film with every picture at such a step lies on the curve through the two codes, where split rows lie a third of
// a dB below it. Coarser, where noise falls into the dead zone between two codes and the rate falls off a cliff, the
// noisy clips at constant quantisers lie up to a fifth of a dB above the mixture of the two codes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "encoder/base/mpeg2.h"
#include "encoder/rate/gop_curve.h"
#include "encoder/rate/picture_quants.h"

namespace movra {

// The matrices are scaled in sixteenths, so that the flat non-intra matrix stays exact.
inline constexpr int unscaled_matrices = 16;

// What the GOPs without a curve coded at one step up to code 2 spent there, over their first pass's bits, and at which
// step: noise falls into the dead zone within that octave, and its bits fall there many times faster than the plan's
// exponent has them. The panned still under light noise (profile normal, 4,000 kbit/s) had GOPs at 14 sixteenths of
// code 2 spend 1.77 of their plans where the exponent expected 1.1, and the GOPs after them code 2 to make it up.
struct NoiseStepCosts {
    std::vector<float> octaves_of_step;
    std::vector<float> octaves_of_bits;
};

// What the GOP is expected to spend at the quantisers planned, in bits.
struct FineStepBudget {
    float planned_bits;
    float most_bits;                        // that the maximum bitrate lets it spend
    float exponent;                         // with which its bits fall as the step rises
    bool last_gop = false;                  // of the pass: no GOP after it answers what it leaves
    std::optional<GopCurve> curve = {};     // through its probe between codes 1 and 2, corrected (gop_curve.h)
    std::array<float, 3> type_shares = {};  // of its bits in the first pass, by picture type (I, P, B); 0 where unknown
    float drift_share = 1;                  // of its plan that a GOP on its curve spends (second_pass_steering.h)
    NoiseStepCosts noise_costs = {};        // of the GOPs coded before it
    int first_pass_bits = 0;                // of its pictures
};

void measure_noise_step(NoiseStepCosts& costs, const PictureQuants& coded, int64_t bits, int first_pass_bits);

// The exponent through those GOPs' steps and bits, least squares; 0 until they lie at two steps.
float noise_exponent(const NoiseStepCosts& costs);

// What a GOP on its curve aims at: its share of the plan, where that leaves a tenth to the maximum.
float aimed_bits(const FineStepBudget& budget);

// The matrices' scale of each picture type.
struct MatrixSixteenths {
    int& operator[](PictureType type) { return type == PictureType::i ? i : type == PictureType::p ? p : b; }
    int operator[](PictureType type) const { return MatrixSixteenths(*this)[type]; }
    bool operator==(const MatrixSixteenths&) const = default;

    int i = unscaled_matrices;
    int p = unscaled_matrices;
    int b = unscaled_matrices;
};

struct FineSteps {
    MatrixSixteenths matrix_sixteenths;
    PictureQuants quants;  // steps as ever, as with the matrices unscaled
};

// For a GOP planned finer than code 2 throughout, or with a type between two coarser codes: its finest quantiser moved
// to one of the two steps around it that can be coded, and the others by the same factor; any other GOP as planned.
// From code 2 on only the finest type's matrices are scaled: in a GOP in its ratios the others keep their fractions. Of
// the two, the one that leaves the bits that the GOPs before were expected to spend over their plans, `owed_bits`,
// nearer to none, so that GOPs planned between take either in proportion; never the finer one where the maximum bitrate
// would code it again. Where that one is code 1 and the GOPs before are owed more than one GOP's difference between
// the two steps, the GOP's rows split between codes 1 and 2 instead, at the share that is expected to spend what is
// owed, as far as the maximum leaves room: clean film from 6,500 kbit/s on has GOPs that code 1 would take to the
// maximum, and that spend a sixth less than planned at the next step, 22 sixteenths, so that none takes code 1 and
// the shortfall grows.
// Noise at one step below code 2 weighs each step by what the GOPs coded there spent, where there were any, and may
// take a step coarser than the two, up to code 2, where the GOPs coded there spent nearer what is owed.
// The last GOP has no GOPs after it to take either: its `owed_bits` are those that the stream stands over its plan
// before it, and it takes the finer step up to the maximum itself, as the rate guard codes it again where it ends
// beyond the maximum and the last GOP's own coding again where it ends the stream beyond its plan (gop_aim.h).
// A GOP with a curve through its probe between codes 1 and 2 goes by that curve instead of by the model and the types'
// shares in the first pass: where the curve spends its plan below code 2, every picture at the step where it spends its
// aim (`drift_share`, aimed_bits), and the bits of each step as the curve has them. The model put film's whole codes
// below 2 (1 / 2 / 2.31) at twice what they spent, and at one step between its error ran to -0.4 octaves. Its
// `owed_bits` are those that the stream stands over its plan and its aim over its plan together, and it takes the finer
// step up to the maximum too. Between code 1 and the first scaled
// step, whose bits lie about 0.4 of its plan apart, it splits its rows with code 2 instead where that leaves what is
// owed nearer to none by more than 0.15 of its plan, as split rows lie below the steps; where the types' shares are
// known and the plan leaves the maximum room, its I picture, or its I and P pictures, take code 1 and the others the
// scaled step instead where that leaves it nearer still.
FineSteps fine_steps(const PictureQuants& planned, const FineStepBudget& budget, float owed_bits);

// What the GOP is expected to spend over its plan, coded at these quantisers where `fine_steps` moved the planned ones
// (a GOP on its curve with its types at two steps, each type's share at its own); 0 for any other GOP.
float fine_step_extra_bits(const PictureQuants& planned, const PictureQuants& coded, const FineStepBudget& budget);

// Whether a GOP with a curve keeps the codes that the steering gave it in its ratios below code 2 (1 / 2 / 2.3, say)
// rather than take its curve's one step: where the curve, weighted by the types' shares in the first pass, has those
// codes spend within a quarter of the GOP's plan, and the plan leaves the maximum room for later GOPs to make up what
// they miss. The steering's first GOPs come there at 0.55 to 0.6 of their plans and take the step; later ones, once it
// has learnt, come near their plans. The reel at constant quantisers lies 0.31 dB above its one-step curve at 1 / 2 /
// 2, and at 7,000 kbit/s lost 0.05 to 0.17 dB where every GOP took the step. Not where the curve spends the plan beyond
// the last scaled step of code 1, where the one step codes at code 2 with its matrices scaled down: whole codes there
// are code 2 for the anchors, and no steering finer moves them until it reaches code 1. The panned still under light
// noise (profile fast, 4,000 kbit/s) had such GOPs at 2 / 2 / 2.16 to 2.29 spend 0.71 to 0.74 of their plans, and the
// stream stood 3.15 million bits short when the next GOP took 23 sixteenths of code 1 and spent 3.7 of its plan;
// taking the step instead, 47.38 -> 47.46 dB. `fine_steps` asks it of such a GOP.
bool whole_codes_hold(const PictureQuants& steered, const FineStepBudget& budget);

// Whether `fine_steps` moves the GOP by its curve: what it spends tells how far the curves are off (gop_curve.h).
bool codes_by_curve(const PictureQuants& planned, const FineStepBudget& budget);

// The quantiser to code with, where the matrices are scaled so, for this step; and the step of a quantiser coded so.
float coded_quantiser(float quantiser, int matrix_sixteenths);
float step_of_coded(float coded, int matrix_sixteenths);

// Within the bounds of the entries.
QuantMatrices scaled_matrices(QuantMatrices matrices, int matrix_sixteenths);

}  // namespace movra
