#include "encoder/coding/block_coder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "encoder/coding/greedy_walk.h"
#include "encoder/coding/level_candidates.h"

namespace movra {
namespace {

constexpr int max_magnitude = 2047;  // of a level, and of a reconstructed coefficient

// From this many coefficients on, a block is dequantised by the transform's kernel.
constexpr int dense_coefficients = 16;

// The bits set in a word, without a call: the build may not assume an instruction for it.
int count_ones(uint64_t word) {
    word -= word >> 1 & 0x5555'5555'5555'5555;
    word = (word & 0x3333'3333'3333'3333) + (word >> 2 & 0x3333'3333'3333'3333);
    word = (word + (word >> 4)) & 0x0f0f'0f0f'0f0f'0f0f;
    return static_cast<int>(word * 0x0101'0101'0101'0101 >> 56);
}

// Of any level's code after any run. A longer run never has a shorter code.
constexpr int shortest_code(const CoefficientTable& table) {
    int shortest = CoefficientTable::escape_length;
    for (int column = 1; column < 64; ++column) shortest = std::min(shortest, table.bits(0, column));
    return shortest;
}
constexpr int shortest_code_zero = shortest_code(coefficient_table_zero);
constexpr int shortest_code_one = shortest_code(coefficient_table_one);

// The largest value whose square is at most `limit`, up to a magnitude's 32,767.
int root_within(Cost limit) {
    if (limit >= Cost{32767} * 32767) return 32767;
    Cost root = static_cast<Cost>(std::sqrt(static_cast<double>(limit)));
    while (root * root > limit) --root;
    while ((root + 1) * (root + 1) <= limit) ++root;
    return static_cast<int>(root);
}

// The quantiser's levels, with what they cost and gain. A block only for the greedy walk goes without the scan's
// coefficients, which the walk finds in its own table.
[[gnu::always_inline]] inline void weigh(const BlockRules& rules, const Block<int16_t>& coefficients,
                                         WeighedBlock& weighed, bool walked_only = false) {
    QuantisedBlock& quantised = weighed.quantised;
    uint64_t standing =
        rules.scan.in_scan_order(rules.kernels.weigh(coefficients, rules.steps, rules.scan.index_of, quantised));
    if (rules.intra) standing &= ~1ull;
    if (rules.kept_coefficients < 64) standing &= (1ull << rules.kept_coefficients) - 1;
    // The first place of both scans is the DC coefficient.
    if (standing & 1) quantised.gains[0] += quantised.columns[0] == 1 ? rules.lambda : 0;
    weighed.standing = standing;
    if (!walked_only) weighed.coefficient_of = rules.scan.coefficient_of;
}

// Keeps every candidate, so that each code follows from the one before. It looks up the codes themselves, with the
// lengths in them, which spares the slice writer looking them up again. `gain` is what the candidates remove, where
// the kernel has added that up; else each candidate's is added here. It has registers to spare, and reads the
// candidates through the scan's own places, which its block then needs no copy of. A block whose bits are only
// counted keeps no codes: the counting writer takes its bits as they are. One that is neither written nor
// dequantised from its levels keeps its first level alone, which tells whether that has the shorter code and, where
// it is the only one, where it lies.
template <bool summed, bool keeps_codes, bool keeps_levels = true>
Cost keep_all(const BlockRules& rules, const WeighedBlock& weighed, int gain, CodedBlock& block) {
    const CoefficientTable& table = rules.table;
    const QuantisedBlock& quantised = weighed.quantised;
    int bits = 0;
    ptrdiff_t after = 128 * (rules.intra - 1) + 64;  // as CoefficientTable::word_after() counts it
    block.first = 64 - count_ones(weighed.standing);
    block.has_codes = keeps_codes;
    if (!keeps_levels && weighed.standing) {
        const int position = rules.scan.coefficient_of[std::countr_zero(weighed.standing)];
        block.storage[block.first] = std::bit_cast<CodedBlock::Coefficient>(quantised.levels[position]);
    }
    int at = block.first;
    for (uint64_t left = weighed.standing; left; left &= left - 1) {
        const int index = std::countr_zero(left), position = rules.scan.coefficient_of[index];
        const uint32_t stored = quantised.levels[position];
        const uint32_t code = table.word_after(index, high_half(quantised.levels[position]), after);
        bits += CoefficientTable::length_of(code);
        if (!summed) gain += quantised.gains[position];
        if (keeps_levels) block.storage[at] = std::bit_cast<CodedBlock::Coefficient>(stored);
        if (keeps_codes) block.codes[at] = code;
        ++at;
    }
    block.bits = bits;
    return Cost{rules.lambda} * bits - gain;
}

// The trellis's nodes: each is the cheapest way to have its candidate as the last coded coefficient. A node's number
// is its candidate's index + 1, so that it needs no count of its own; node 0 is the empty block.
struct Node {
    CodedBlock::Coefficient coefficient;
    unsigned from;  // the low half of its cheapest path, whose number names the node before it
};

// A path holds, from the top: its node's cost from bit 24 (a block's stays below 2^38); its number, a byte from bit
// 16; a bit that a lowered choice sets; and the bits of its codes. A step adds to it its own cost and bits. A tie of
// cost goes to the lower node, then to the quantiser's level: the bits lie below both. The number has a byte of its
// own, so that the walk back along the chosen path, a chain of loads, reads it with nothing to work out between.
constexpr int path_cost_shift = 24, path_node_shift = 16;
constexpr Cost path_lowered = Cost{1} << (path_node_shift - 1);
constexpr Cost path_bits = path_lowered - 1;  // 64 escapes take 1,536

constexpr int node_before(Cost path) { return static_cast<uint8_t>(path >> path_node_shift); }

// The nodes that a later one may still follow, in order of rising path, behind one that no path goes below; after it
// is the place from which its successor's run counts: 64 x the index after its candidate.
struct Survivors {
    Cost paths[66];
    unsigned afters[66];
    int last;
};

// A bit adds lambda to a path's cost and 1 to its bits: one product.
Cost bit_of_path(const BlockRules& rules) { return (Cost{rules.lambda} << path_cost_shift) + 1; }

// The cheapest step to a choice from any survivor, less its gain, from that of the step from the last survivor, which
// the step before has just pushed. Most steps have that one survivor to come from.
Cost cheapest_step(const BlockRules& rules, const Survivors& survivors, unsigned place, int gain, Cost step_from_last) {
    const Cost lambda = bit_of_path(rules);
    int from = survivors.last;
    Cost best = survivors.paths[from] + step_from_last;
    while (--from > 0)
        best = std::min(best, survivors.paths[from] + lambda * rules.table.bits_at(place - survivors.afters[from]));
    return best - Cost{gain} * (Cost{1} << path_cost_shift);
}

// What the bits of a step from the last survivor add to its path.
Cost step_from_last(const BlockRules& rules, const Survivors& survivors, unsigned place) {
    return bit_of_path(rules) * rules.table.bits_at(place - survivors.afters[survivors.last]);
}

// Which of a lowered choice and the quantiser's wins is as good as random, so it is chosen without a branch.
uint32_t select(bool condition, uint32_t yes, uint32_t no) { return no ^ ((yes ^ no) & -uint32_t{condition}); }

// Finds the cheapest path through the candidates, each at its magnitude, at one less, or passed over.
Cost search_trellis(const BlockRules& rules, const Candidates& candidates, CodedBlock& block) {
    Node nodes[65];
    Survivors survivors;
    survivors.paths[0] = std::numeric_limits<Cost>::min();
    survivors.paths[1] = 0;
    survivors.afters[1] = 64u * (candidates.before_first() + 1);
    survivors.last = 1;

    for (uint64_t left = candidates.standing; left; left &= left - 1) {
        const unsigned index = std::countr_zero(left);
        const Choice choice = candidates.choice(index);
        // The node's coefficient from the word, which spares putting the choice's together on the stack.
        const CodedBlock::Coefficient stored = std::bit_cast<CodedBlock::Coefficient>(candidates.stored(index));
        Node& node = nodes[index + 1];
        Cost best;
        // Whether the node drops the last survivor, told from the step from that survivor alone: the node is no
        // dearer than it where its gain pays for the bits of that step (the survivor's low bits lie below the cost),
        // and a step from another survivor is only cheaper. Which way that goes is as good as random; told from the
        // node's own figures, the branch need not wait for the path of the node before. A lowered candidate leaves
        // it to the pop.
        bool drops_last = false;
        // A magnitude of 1 is not lowered: its one choice would tie with itself, and the first of a tie wins. Most
        // candidates are such.
        if (choice.column > 1) [[unlikely]] {
            const Choice lowered = candidates.lowered_choice(choice);
            const unsigned place = 64u * index + choice.column, lowered_place = 64u * index + lowered.column;
            best = cheapest_step(rules, survivors, place, choice.gain, step_from_last(rules, survivors, place));
            // The lowered choice marks its path, so that it loses a tie.
            const Cost lowered_best = cheapest_step(rules, survivors, lowered_place, lowered.gain,
                                                    step_from_last(rules, survivors, lowered_place)) +
                                      path_lowered;
            node.coefficient = std::bit_cast<CodedBlock::Coefficient>(select(
                lowered_best < best, std::bit_cast<uint32_t>(lowered.coefficient), std::bit_cast<uint32_t>(stored)));
            best = std::min(best, lowered_best);
        } else {
            const unsigned place = 64u * index + 1;
            const Cost from_last = step_from_last(rules, survivors, place);
            best = cheapest_step(rules, survivors, place, choice.gain, from_last);
            node.coefficient = stored;
            // The step's cost lies above its bits, which are fewer than 2^24.
            drops_last = from_last >> path_cost_shift <= choice.gain;
        }
        node.from = static_cast<unsigned>(best);
        // A longer run never has a shorter code, so an earlier node that is also dearer can't win again.
        const Cost cost = best & -(Cost{1} << path_cost_shift);
        int last = survivors.last;
        if (drops_last) {
            do --last;
            while (survivors.paths[last] >= cost);
        } else {
            while (survivors.paths[last] >= cost) --last;
        }
        survivors.paths[++last] = cost + (best & path_bits) + (Cost{index + 1} << path_node_shift);
        survivors.afters[last] = 64u * (index + 1);
        survivors.last = last;
    }

    // Most nodes lie on the path: the walk back is a step for each coded coefficient.
    CodedBlock::Coefficient* first = std::end(block.storage);
    for (unsigned node = node_before(survivors.paths[1]); node > 0; node = node_before(nodes[node].from))
        *--first = nodes[node].coefficient;
    block.first = static_cast<int>(first - block.storage);
    block.bits = static_cast<int>(survivors.paths[1] & path_bits);
    return survivors.paths[1] >> path_cost_shift;
}

// Each search on its own, so that none takes registers from another.
[[gnu::noinline]] Cost all_levels(const BlockRules& rules, const WeighedBlock& weighed, CodedBlock& block) {
    const Cost cost = rules.keeps_codes ? keep_all<false, true>(rules, weighed, 0, block)
                                        : keep_all<false, false>(rules, weighed, 0, block);
    return cost + rules.lambda * rules.table.end_of_block.length;
}

// Keeping every level needs their gains only as a sum, which the kernel adds up. Not where the scan is cut short.
template <bool keeps_codes, bool keeps_levels = true>
[[gnu::noinline]] Cost keep_every_level(const BlockRules& rules, const Block<int16_t>& coefficients,
                                        CodedBlock& block) {
    WeighedBlock weighed;
    int gain;
    const uint64_t standing = rules.kernels.weigh_all(coefficients, rules.steps, rules.scan.index_of, weighed.quantised,
                                                      gain, rules.reconstructs ? &block.reconstruction : nullptr);
    block.has_reconstruction = rules.reconstructs;
    weighed.standing = rules.scan.in_scan_order(standing);
    // The first place of both scans is the DC coefficient, whose code for magnitude 1 is a bit shorter.
    if (standing & 1 && std::abs(weighed.quantised.levels[0] >> 16) == 1) gain += rules.lambda;
    return keep_all<true, keeps_codes, keeps_levels>(rules, weighed, gain, block) +
           rules.lambda * rules.table.end_of_block.length;
}

// The trellis weighs the level below the quantiser's where it has one.
[[gnu::noinline]] Cost trellis_levels(const BlockRules& rules, const Block<int16_t>& coefficients,
                                      const WeighedBlock& weighed, CodedBlock& block) {
    return search_trellis(rules, {rules, weighed, &coefficients}, block) +
           rules.lambda * rules.table.end_of_block.length;
}

// The least that a search can come to: a level's code is never shorter than after the candidate before it, since a
// longer run never has a shorter code.
template <bool lowers>
Cost floor_of(const BlockRules& rules, const Candidates& candidates) {
    int floor = rules.lambda * rules.table.end_of_block.length;  // an int, as the walk sums the same gains
    unsigned after = 64 * (candidates.before_first() + 1);       // 64 x the index from which the next run counts
    for (uint64_t left = candidates.standing; left; left &= left - 1) {
        const int index = std::countr_zero(left);
        const Choice choice = candidates.choice(index);
        int least = std::min(0, rules.lambda * rules.table.bits_at(64 * index + choice.column - after) - choice.gain);
        if (lowers && choice.column > 1) {
            const Choice lowered = candidates.lowered_choice(choice);
            least =
                std::min(least, rules.lambda * rules.table.bits_at(64 * index + lowered.column - after) - lowered.gain);
        }
        floor += least;
        after = 64 * (index + 1);
    }
    return floor;
}

// Out of line: the weighed block's frame and the registers that it saves would be set up for keeping every level too.
[[gnu::noinline]] Cost weigh_and_choose_levels(const BlockRules& rules, const Block<int16_t>& coefficients,
                                               CodedBlock& block) {
    WeighedBlock weighed;
    weigh(rules, coefficients, weighed, rules.search == LevelSearch::greedy);
    return choose_levels(rules, coefficients, weighed, block);
}

}  // namespace

Cost choose_levels(const BlockRules& rules, const Block<int16_t>& coefficients, CodedBlock& block) {
    if (rules.search == LevelSearch::none && rules.kept_coefficients == 64) {
        if (rules.keeps_codes) return keep_every_level<true>(rules, coefficients, block);
        return rules.keeps_levels ? keep_every_level<false>(rules, coefficients, block)
                                  : keep_every_level<false, false>(rules, coefficients, block);
    }
    return weigh_and_choose_levels(rules, coefficients, block);
}

Cost weigh_levels(const BlockRules& rules, const Block<int16_t>& coefficients, WeighedBlock& weighed) {
    weigh(rules, coefficients, weighed);
    const Candidates candidates(rules, weighed, &coefficients);
    if (rules.search == LevelSearch::trellis) return floor_of<true>(rules, candidates);
    return floor_of<false>(rules, candidates);
}

Cost intra_floors_unweighed(const BlockRules& rules, std::span<const Block<int16_t>> blocks, std::span<Cost> floors) {
    // Each level that stands costs at least the shortest code less its coefficient's square, which only counts where
    // that comes below 0. The DC coefficient is coded apart.
    const Cost shortest =
        Cost{rules.lambda} * (&rules.table == &coefficient_table_one ? shortest_code_one : shortest_code_zero);
    const int root = root_within(shortest);
    Cost sum = 0;
    for (size_t block = 0; block < blocks.size(); ++block) {
        const Block<int16_t>& coefficients = blocks[block];
        int squares;
        uint64_t counted = rules.kernels.squares_above(coefficients, rules.steps, root, squares);
        if (counted & 1) {
            squares -= coefficients[0] * coefficients[0];
            counted &= ~1ull;
        }
        sum += floors[block] =
            rules.lambda * rules.table.end_of_block.length + shortest * count_ones(counted) - squares;
    }
    return sum;
}

Cost choose_levels(const BlockRules& rules, const Block<int16_t>& coefficients, const WeighedBlock& weighed,
                   CodedBlock& block) {
    block.has_codes = false;
    block.has_reconstruction = false;
    // With nothing standing, the searches that drop levels come to the end of block alone.
    if (weighed.standing == 0 && rules.search != LevelSearch::none) {
        block.first = 64;
        block.bits = 0;
        return rules.lambda * rules.table.end_of_block.length;
    }
    if (rules.search == LevelSearch::trellis) return trellis_levels(rules, coefficients, weighed, block);
    if (rules.search == LevelSearch::none) return all_levels(rules, weighed, block);
    return greedy_levels(rules, weighed, block);
}

void dequantise(const BlockRules& rules, const CodedBlock& block, int intra_dc, Block<int16_t>& coefficients) {
    // A dense block is cheaper spread out in the raster and dequantised there whole.
    if (block.first <= 64 - dense_coefficients) {
        Block<int16_t> levels{};
        for (const auto& [index, level] : block.coefficients()) levels[rules.scan.position_of[index]] = level;
        return rules.kernels.dequantise(levels, rules.steps, intra_dc, coefficients);
    }
    // The inverse DCT takes the raster, and the steps are read there too.
    coefficients.fill(0);
    int sum = coefficients[0] = intra_dc;
    for (const auto& [index, level] : block.coefficients()) {
        const int sign = int{level} >> 31, position = rules.scan.position_of[index];
        int size = reconstructed(rules.intra, (level ^ sign) - sign, rules.steps.raster_step[position]);
        // Only the coarsest steps saturate.
        if (size > max_magnitude) [[unlikely]]
            size = max_magnitude - sign;
        const int coefficient = (size ^ sign) - sign;
        coefficients[position] = static_cast<int16_t>(coefficient);
        sum += coefficient;
    }
    coefficients[63] ^= ~sum & 1;
}

}  // namespace movra
