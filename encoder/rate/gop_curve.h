// What a GOP costs at other quantisers than the first pass's.
//
// The plan's quantiser model is a mean over ordinary footage. Grain departs from it: its bits fall several times
// faster as the steps grow, and planned by the model a grain GOP is given a budget that it cannot spend. So the first
// pass codes every GOP's anchors and one of its B pictures twice, at its own quantiser and at the probe's, and
// between and beyond the two a GOP's bits are taken to fall as a power of the quantiser's step.
//
// That power is not the same at every step: noise falls into the dead zone over a few codes, and where it does its
// bits fall with the fourth to seventh power, beside the first or second elsewhere. A still under light noise coded at
// 4,000 kbit/s needs steps finer than the first pass's, where its bits fall with the fourth power, but a probe at twice
// the first pass's step sees them fall with the first. So where the GOPs before tell that the plan codes finer than the
// first pass, the probe codes there. Film grain coded at 2,000 to 6,000 kbit/s needs bases of 9 to 11, where its bits
// fall with the seventh power; through the first pass's coding and a probe at 8 its curve fell with the 1.5th to 2nd,
// and many of its GOPs kept their ratios. So where the GOPs before tell that the plan codes coarser than the probe's
// usual step, the probe codes at that base too, in the ratios, and the curve passes where the plan codes.
#pragma once

#include <optional>
#include <vector>

#include "encoder/rate/first_pass_sizes.h"

namespace movra {

struct GopCurve {
    float bits;      // at the first pass's quantiser
    float base;      // that quantiser
    float exponent;  // of the step; 1 is the model's at this end
};

// None without a probe.
bool has_curve(const GopSize& gop);

GopCurve gop_curve(const GopSize& gop, float first_pass_quantiser);

float bits_at(const GopCurve& curve, float base);

// A probe between codes 1 and 2 splits each picture's rows between the two codes, and its bits lie on the chord
// between them, above a power of the step: through it, clean film's curves put code 1 and the scaled steps between
// 18 to 20 % above what its GOPs spent there (profile normal, 7,000 kbit/s). This curve passes through the first pass's
// coding and the two codes whose mixture the probe coded instead, and comes within 0.91 to 1.17 of what they spend.
// None for a GOP probed elsewhere, or whose bits fall steeply (picture_quants.h).
std::optional<GopCurve> curve_through_split_probe(const GopSize& gop, float first_pass_quantiser);

// How far those curves are off for the source at hand, over all GOPs alike: in octaves of the bits, a running mean of
// what the GOPs coded by them spent over what their curves expected. A GOP's curve lies off by a lasting amount for
// some stretches of film (1.05 to 1.17 for the first GOPs of profile fast at 6,000 kbit/s, 0.91 to 0.96 for the last
// ones of normal), which would otherwise stay in the stream's size where no GOP after them takes a finer step.
struct CurveError {
    float octaves = 0;
};

void measure_curve_error(CurveError& error, float expected_bits, float bits);

GopCurve corrected_curve(GopCurve curve, const CurveError& error);

// The base quantiser, 1..31, at which the GOP comes out at these bits.
float quantiser_for(const GopCurve& curve, float bits);

// Whether a probe at this step codes every picture at it. Finer than the first pass, the B pictures would lie near the
// first pass's step in the ratios, and tell nothing of how their bits grow finer; coarser, the probe codes in the
// ratios of the second pass.
bool probes_at_one_step(float probe_base, float first_pass_quantiser);

// What the GOPs probed so far cost together at each of a ladder of base quantisers, a sixteenth of an octave of the
// step apart, and over how many frames.
struct ProbedTotals {
    std::vector<double> bits;
    int frame_count = 0;
};

void add_probed_gop(ProbedTotals& totals, const GopSize& gop, float first_pass_quantiser);

// The step of the probe of this GOP. Where the GOPs probed so far, each on its own curve, would come out at these bits
// a frame at a base finer than the first pass's quantiser (for the first GOP: where the model puts it), that base, at
// least a third of an octave from the first pass's step; where at a base a quarter to half an octave coarser than the
// probe's usual step (not for the first GOP), that base, and further, half an octave beyond; between, the usual step.
float next_probe_base(const ProbedTotals& totals, const GopSize& gop, float first_pass_quantiser,
                      double bits_per_frame);

}  // namespace movra
