#include "encoder/coding/block_coder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <span>

namespace movra {
namespace {

constexpr int max_magnitude = 2047;  // of a level, and of a reconstructed coefficient

// A coefficient that the quantiser left standing.
struct Candidate {
    int index;  // in the scan
    int size;   // of the coefficient, without its sign
    int step;
    int magnitude;  // of its level; a search lowers it, perhaps to 0
};

int reconstructed(bool intra, int magnitude, int step) { return (2 * magnitude + !intra) * step / 32; }

// The error that coding the candidate at that magnitude removes.
int gain(const BlockRules& rules, const Candidate& candidate, int magnitude) {
    const int value = reconstructed(rules.intra, magnitude, candidate.step) << dct_fraction_bits;
    return value * (2 * candidate.size - value);
}

// The index from which the first run counts.
int before_first(const BlockRules& rules) { return rules.intra ? 0 : -1; }

int rate_cost(const BlockRules& rules, int previous_index, int index, int magnitude) {
    const bool short_first_code = index == 0 && magnitude == 1;
    return rules.lambda * (rules.table.length(index - previous_index - 1, magnitude) - short_first_code);
}

// From the last coefficient to the first, since lone ones at the end of the scan are the dearest.
void search_greedily(const BlockRules& rules, std::span<Candidate> candidates) {
    const Candidate* next = nullptr;
    for (size_t i = candidates.size(); i-- > 0;) {
        Candidate& candidate = candidates[i];
        const int previous = i > 0 ? candidates[i - 1].index : before_first(rules);
        const auto cost_of = [&](int magnitude) {
            return rate_cost(rules, previous, candidate.index, magnitude) - gain(rules, candidate, magnitude);
        };
        int lowered = 0;
        if (candidate.magnitude > 1) {
            lowered = cost_of(candidate.magnitude - 1);
        } else if (next) {
            lowered = rate_cost(rules, previous, next->index, next->magnitude) -
                      rate_cost(rules, candidate.index, next->index, next->magnitude);
        }
        candidate.magnitude -= lowered < cost_of(candidate.magnitude);
        if (candidate.magnitude > 0) next = &candidate;
    }
}

// Finds the cheapest path through the candidates, each at its magnitude, at one less, or passed over.
void search_trellis(const BlockRules& rules, std::span<Candidate> candidates) {
    // Node n + 1 is the cheapest way to have candidate n as the last coded coefficient; node 0 is the empty block.
    struct Node {
        Cost cost;
        int index;
        int magnitude;
        int from;
    } nodes[65];
    nodes[0] = {0, before_first(rules), 0, 0};
    int survivors[65] = {0};
    int survivor_count = 1;
    int last = 0;

    for (int n = 1; n <= std::ssize(candidates); ++n) {
        const Candidate& candidate = candidates[n - 1];
        Node best = {std::numeric_limits<Cost>::max(), candidate.index, 0, 0};
        for (int magnitude = std::max(candidate.magnitude - 1, 1); magnitude <= candidate.magnitude; ++magnitude) {
            const int removed = gain(rules, candidate, magnitude);
            for (int from : std::span(survivors, survivor_count)) {
                const Cost cost =
                    nodes[from].cost + rate_cost(rules, nodes[from].index, best.index, magnitude) - removed;
                if (cost < best.cost) best = {cost, best.index, magnitude, from};
            }
        }
        nodes[n] = best;
        // A longer run never has a shorter code, so an earlier node that is also dearer can't win again.
        while (survivor_count > 0 && nodes[survivors[survivor_count - 1]].cost >= best.cost) --survivor_count;
        survivors[survivor_count++] = n;
        if (best.cost < nodes[last].cost) last = n;
    }

    for (Candidate& candidate : candidates) candidate.magnitude = 0;
    for (int n = last; n > 0; n = nodes[n].from) candidates[n - 1].magnitude = nodes[n].magnitude;
}

uint64_t in_scan_order(const Scan& scan, uint64_t raster_mask) {
    uint64_t mask = 0;
    for (; raster_mask; raster_mask &= raster_mask - 1) mask |= 1ull << scan.index_of[std::countr_zero(raster_mask)];
    return mask;
}

}  // namespace

Cost choose_levels(const BlockRules& rules, const Block<int16_t>& coefficients, CodedBlock& block) {
    Block<int16_t> magnitudes;
    uint64_t standing =
        in_scan_order(rules.scan, rules.kernels.quantise(coefficients, rules.steps.multipliers, magnitudes));
    if (rules.intra) standing &= ~1ull;
    if (rules.kept_coefficients < 64) standing &= (1ull << rules.kept_coefficients) - 1;

    Candidate storage[64];
    size_t count = 0;
    for (; standing; standing &= standing - 1) {
        const int index = std::countr_zero(standing), position = rules.scan.position_of[index];
        storage[count++] = {index, std::abs(coefficients[position]), rules.steps.step[position],
                            std::min<int>(magnitudes[position], max_magnitude)};
    }
    const std::span candidates(storage, count);
    if (rules.search == LevelSearch::greedy) search_greedily(rules, candidates);
    if (rules.search == LevelSearch::trellis && count > 0) search_trellis(rules, candidates);

    Cost cost = rules.lambda * rules.table.end_of_block.length;
    int previous = before_first(rules), coded = 0;
    for (const Candidate& candidate : candidates) {
        if (candidate.magnitude == 0) continue;
        cost += rate_cost(rules, previous, candidate.index, candidate.magnitude) -
                gain(rules, candidate, candidate.magnitude);
        const bool negative = coefficients[rules.scan.position_of[candidate.index]] < 0;
        block.coefficients[coded++] = {static_cast<int16_t>(candidate.index),
                                       static_cast<int16_t>(negative ? -candidate.magnitude : candidate.magnitude)};
        previous = candidate.index;
    }
    block.count = coded;
    return cost;
}

void dequantise(const BlockRules& rules, const CodedBlock& block, int intra_dc, Block<int16_t>& coefficients) {
    coefficients.fill(0);
    int sum = coefficients[0] = intra_dc;
    for (const auto& [index, level] : std::span(block.coefficients, block.count)) {
        const int position = rules.scan.position_of[index];
        const int size = reconstructed(rules.intra, std::abs(level), rules.steps.step[position]);
        sum += coefficients[position] = std::clamp(level < 0 ? -size : size, -max_magnitude - 1, max_magnitude);
    }
    coefficients[63] ^= ~sum & 1;
}

}  // namespace movra
