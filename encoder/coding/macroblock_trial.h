// Codes one macroblock in one given way, without writing it, and tells what that would cost.
#pragma once

#include <limits>

#include "encoder/coding/macroblock_coder.h"
#include "encoder/coding/macroblock_view.h"

namespace movra {

// One macroblock of a picture that is being coded.
struct Site {
    Site(const PictureCoding& of, const SliceWriter& written_by, int macroblock, int code);

    const Geometry& geometry() const { return picture.settings.geometry; }
    EncoderProfile profile() const { return picture.settings.encoder_profile; }
    bool second_pass() const { return picture.pass.current_pass == 2; }
    // Whether the macroblock's bits are counted, or only its decisions made.
    bool counted() const { return index / picture.syntax.mb_width % picture.counted_rows_apart == 0; }
    // Whether the macroblock, once coded, is reconstructed for pictures predicted from it.
    bool reconstructed() const { return picture.reconstructed(); }

    const PictureCoding& picture;
    const SliceWriter& writer;  // standing before this macroblock
    int index;
    Position at;
    MacroblockRecord& record;
    SampleView source;
    int quantiser_code;
    int step;    // of a non-intra DC coefficient, in sixteenths
    int lambda;  // the cost of one bit
    // Whether the macroblock keeps the kind and motion that the first pass chose: found once, as the decision and the
    // alternatives that it tries each ask.
    bool keeps_decisions;

private:
    bool decisions_kept() const;
};

struct Prediction {
    Motion motion;
    SampleView samples;
    ResidualView residual;
    Energy energy;
    Cost motion_cost;  // as `motion_cost` gives it
    int vector_bits;   // and as it counts them
};

struct Trial {
    CodedMacroblock coded;
    MacroblockSamples<uint8_t> prediction;     // of an inter or bare trial, that `reconstruct` adds to
    std::array<Cost, max_blocks> block_costs;  // of an inter trial's searched blocks, kept or not
    Cost cost;
};

// Gives up, and returns false, where the trial is sure to cost `ceiling` or more; its cost is then only a floor.
bool try_intra(const Site& site, Trial& trial, Cost ceiling = std::numeric_limits<Cost>::max());
// The prediction has been formed in `trial.prediction`. A block that `tried`, an inter trial of the same macroblock,
// predicted alike is not searched again.
void try_inter(const Site& site, const Prediction& prediction, Trial& trial, const Trial* tried = nullptr);

// For a picture that has bits for nothing else. Its cost is not counted.
void try_bare(const Site& site, Trial& trial);

// What the bits of the motion alone would cost. They are counted in `coded`, which is left described as a macroblock
// without blocks: the trial's own, whose prediction is formed for the motion, so that none is set up for the count.
// With the bits of its vectors as SliceWriter::motion_bits() gives them, for the trial to take again.
struct MotionCost {
    Cost cost;
    int vector_bits;
};
MotionCost motion_cost(const Site& site, const Motion& motion, CodedMacroblock& coded);

// Puts what a decoder will make of the trial into the context's recon_planes.
void reconstruct(const Site& site, Trial& trial);

}  // namespace movra
