// From a block's coefficients to the levels that are coded, and back.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "encoder/coding/quantiser.h"
#include "encoder/coding/scans.h"
#include "encoder/coding/vlc_tables.h"

namespace movra {

// Squared error plus lambda times bits, in the squared units of the forward DCT.
using Cost = int64_t;
inline constexpr int cost_per_squared_sample = 1 << 2 * dct_fraction_bits;

// The lengths of a coefficient table's codes with a scan's coefficients beside them, as the greedy walk takes them
// (greedy_walk.cpp); by whether the table is table one, and the scan the alternate one.
struct WalkTable {
    std::array<uint8_t, 65 * 64> bytes;
};
extern const WalkTable walk_tables[2][2];
inline const uint8_t* walk_table(const CoefficientTable& table, const Scan& scan) {
    return walk_tables[&table == &coefficient_table_one][&scan == &alternate_scan].bytes.data();
}

struct BlockRules {
    const TransformKernels& kernels;
    const StepTable& steps;
    const Scan& scan;
    const CoefficientTable& table;
    bool intra;  // the DC coefficient is coded apart
    LevelSearch search;
    int lambda;               // the cost of one bit
    int kept_coefficients;    // the length of the scan, 0..64
    bool reconstructs;        // keeping every level leaves the blocks' reconstructions: see CodedBlock
    bool keeps_codes = true;  // keeping every level leaves the codes, for a writer that writes them: see CodedBlock
    // Keeping every level leaves all the levels, and not the first alone, for a picture that is written or whose
    // blocks are dequantised from their levels: a block that is only counted, or that keeps its reconstruction, needs
    // the count, whether the first has the shorter code, and where a single level lies. See CodedBlock.
    bool keeps_levels = true;
    const uint8_t* walk = walk_table(table, scan);  // found once for all the blocks that the rules cover
};

struct CodedBlock {
    struct Coefficient {
        int16_t index;  // in the scan
        int16_t level;
    };

    // All of them, or, where keeping every level was told to keep the first alone, as many of which only the first
    // is set.
    std::span<const Coefficient> coefficients() const { return std::span(storage).subspan(first); }

    int dc_level;    // of an intra block
    int first = 64;  // the searches fill the storage from its end
    int bits = -1;   // of the codes as the search counted them, the first with the code that it has after others
    bool has_codes = false;  // keeping every level looks up the codes as it counts their bits, where the rules ask
    // Keeping every level, where the rules ask for it, leaves what the levels reconstruct to, from its kernel that
    // has them at hand: as the transform's add_inverse_weighed takes them.
    bool has_reconstruction = false;
    Block<int16_t> reconstruction;
    Coefficient storage[64];
    uint32_t codes[64];  // where it has them, each coefficient's word as CoefficientTable::word_after() gives it
};

// Chooses the levels. Returns what coding them costs, end of block included, less the error that they remove:
// a block without levels never comes out below 0.
Cost choose_levels(const BlockRules& rules, const Block<int16_t>& coefficients, CodedBlock& block);

// A block weighed for a level search, whose levels may then be chosen or not.
struct WeighedBlock {
    QuantisedBlock quantised;
    uint64_t standing;  // by index in the scan
    // The scan's, beside the levels: a search addresses both from one register. Left out for the greedy walk alone.
    std::array<uint8_t, 64> coefficient_of;
};

// Weighs a block. Returns what choose_levels() can come to at the least: the end of block, and each level that
// stands, or the one below where the trellis may choose that, with its code after the candidate before it where
// that costs less than the error that it removes.
Cost weigh_levels(const BlockRules& rules, const Block<int16_t>& coefficients, WeighedBlock& weighed);

// For each of a macroblock's intra blocks, what weigh_levels() can come to at the least, from the coefficients alone,
// which is far cheaper to find: a level can remove no more than its coefficient's square, and its code is no shorter
// than the table's shortest. Returns their sum.
Cost intra_floors_unweighed(const BlockRules& rules, std::span<const Block<int16_t>> blocks, std::span<Cost> floors);

// As choose_levels(), for a block so weighed.
Cost choose_levels(const BlockRules& rules, const Block<int16_t>& coefficients, const WeighedBlock& weighed,
                   CodedBlock& block);

// The bits of a block's coefficient codes and its end of block, or -1 where the search didn't count them. Inline: a
// counting writer takes it for every block, and the call cost about as much as the count.
inline int coded_bits(const CodedBlock& block, const CoefficientTable& table) {
    if (block.bits < 0) return -1;
    // A block's very first coefficient has a shorter code for magnitude 1.
    const auto coefficients = block.coefficients();
    const bool shorter = !coefficients.empty() && coefficients[0].index == 0 && std::abs(coefficients[0].level) == 1;
    return block.bits - shorter + table.end_of_block.length;
}

// ISO/IEC 13818-2 clause 7.4, with saturation and mismatch control. `intra_dc` is 0 for a non-intra block.
void dequantise(const BlockRules& rules, const CodedBlock& block, int intra_dc, Block<int16_t>& coefficients);

}  // namespace movra
