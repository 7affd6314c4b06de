#include "encoder/coding/block_coder.h"

#include <gtest/gtest.h>

#include <random>

namespace movra {
namespace {

// The bits of a block's codes, counted from the levels with none of the block coder's arithmetic.
int true_bits(const BlockRules& rules, const CodedBlock& block) {
    int bits = rules.table.end_of_block.length, next_index = rules.intra;
    for (const auto& [index, level] : block.coefficients()) {
        bits += index == 0 && std::abs(level) == 1 ? 2 : rules.table.bits(index - next_index, std::abs(level));
        next_index = index + 1;
    }
    return bits;
}

// The same for the cost.
Cost true_cost(const BlockRules& rules, const Block<int16_t>& coefficients, const CodedBlock& block) {
    Cost cost = rules.lambda * true_bits(rules, block);
    for (const auto& [index, level] : block.coefficients()) {
        const int position = rules.scan.position_of[index], sign = level < 0 ? -1 : 1;
        const int original = coefficients[position];
        const int error = original - 8 * ((2 * level + (rules.intra ? 0 : sign)) * rules.steps.step[position] / 32);
        cost += error * error - original * original;
    }
    return cost;
}

// Every level as it is, one less, or dropped; from the last to the first.
Cost cheapest_variant(const BlockRules& rules, const Block<int16_t>& coefficients,
                      std::span<const CodedBlock::Coefficient> plain, CodedBlock chosen) {
    if (plain.empty()) return true_cost(rules, coefficients, chosen);
    const auto [index, level] = plain.back();
    const auto rest = plain.first(plain.size() - 1);
    Cost cheapest = cheapest_variant(rules, coefficients, rest, chosen);
    --chosen.first;
    for (int variant : {+level, level < 0 ? level + 1 : level - 1}) {
        chosen.storage[chosen.first] = {index, static_cast<int16_t>(variant)};
        if (variant != 0) cheapest = std::min(cheapest, cheapest_variant(rules, coefficients, rest, chosen));
    }
    return cheapest;
}

TEST(BlockCoder, TheSearchesCountTrulyAndTheTrellisFindsTheCheapestLevels) {
    const Quantisers quantisers({}, EncoderProfile::best);
    std::mt19937 random;
    std::array<Cost, 3> totals{};
    for (int round = 0; round < 400; ++round) {
        const bool intra = round % 2;
        BlockRules rules = {transform_kernels(SimdLevel::sse2),
                            (intra ? quantisers.intra : quantisers.nonintra)[8],
                            zigzag_scan,
                            coefficient_table_zero,
                            intra,
                            LevelSearch::none,
                            900,
                            64};
        Block<int16_t> coefficients{};
        for (int i = 0; i < 6; ++i) coefficients[zigzag_scan.position_of[random() % 40]] = random() % 500 - 250;

        std::array<CodedBlock, 3> blocks{};
        std::array<Cost, 3> costs;
        for (int search = 0; search < 3; ++search) {
            rules.search = static_cast<LevelSearch>(search);
            totals[search] += costs[search] = choose_levels(rules, coefficients, blocks[search]);
            ASSERT_EQ(costs[search], true_cost(rules, coefficients, blocks[search]));
            // The trellis leaves its bits to be counted.
            const int bits = rules.search == LevelSearch::trellis ? -1 : true_bits(rules, blocks[search]);
            ASSERT_EQ(coded_bits(blocks[search], rules.table), bits);
        }
        ASSERT_EQ(costs[2], cheapest_variant(rules, coefficients, blocks[0].coefficients(), {}));
    }
    EXPECT_LT(totals[1], totals[0]);
}

}  // namespace
}  // namespace movra
