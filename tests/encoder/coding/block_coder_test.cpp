#include "encoder/coding/block_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "tests/encoder/fixtures.h"

namespace movra {
namespace {

// The bits of a block's codes, counted from the levels with none of the block coder's arithmetic.
int true_bits(const BlockRules& rules, const CodedBlock& block) {
    int bits = rules.table.end_of_block.length, next_index = rules.intra;
    for (const auto& [index, level] : block.coefficients()) {
        bits += index == 0 && std::abs(level) == 1
                    ? 2
                    : rules.table.bits(index - next_index, CoefficientTable::column(std::abs(level)));
        next_index = index + 1;
    }
    return bits;
}

// The same for the cost.
Cost true_cost(const BlockRules& rules, const Block<int16_t>& coefficients, const CodedBlock& block) {
    Cost cost = rules.lambda * true_bits(rules, block);
    for (const auto& [index, level] : block.coefficients()) {
        const int position = rules.scan.coefficient_of[index], sign = level < 0 ? -1 : 1;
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

// The bits of a coefficient's code after the coefficient at `previous_index`; none for no coefficient.
int code_bits(const BlockRules& rules, int previous_index, const CodedBlock::Coefficient* coefficient) {
    if (coefficient == nullptr) return 0;
    const int magnitude = std::abs(coefficient->level);
    if (coefficient->index == 0 && magnitude == 1) return 2;
    return rules.table.bits(coefficient->index - previous_index - 1, CoefficientTable::column(magnitude));
}

// The squared error that a level removes.
Cost removed_error(const BlockRules& rules, const Block<int16_t>& coefficients, CodedBlock::Coefficient coefficient) {
    CodedBlock alone;
    alone.first = 63;
    alone.storage[63] = coefficient;
    return -(true_cost(rules, coefficients, alone) - rules.lambda * true_bits(rules, alone));
}

// The floor of a search as its rule reads: the end of block, and each of the quantiser's levels, or the one below where
// the trellis may choose that, with its code after the one before it, where that costs less than the error that it
// removes.
Cost plain_floor(const BlockRules& rules, const Block<int16_t>& coefficients,
                 std::span<const CodedBlock::Coefficient> quantised) {
    Cost floor = rules.lambda * rules.table.end_of_block.length;
    int previous_index = rules.intra - 1;
    for (const auto& [index, level] : quantised) {
        Cost least = 0;
        for (int variant : {+level, level < 0 ? level + 1 : level - 1}) {
            if (variant == 0 || (variant != level && rules.search != LevelSearch::trellis)) continue;
            const CodedBlock::Coefficient coefficient = {index, static_cast<int16_t>(variant)};
            least = std::min(least, Cost{rules.lambda} * code_bits(rules, previous_index, &coefficient) -
                                        removed_error(rules, coefficients, coefficient));
        }
        floor += least;
        previous_index = index;
    }
    return floor;
}

// Rules of the zigzag scan and the first table at one code; each test sets the search.
BlockRules searched_rules(const Quantisers& quantisers, bool intra, int code, int lambda) {
    return {transform_kernels(SimdLevel::sse2),
            (intra ? quantisers.intra : quantisers.nonintra)[code],
            zigzag_scan,
            coefficient_table_zero,
            intra,
            LevelSearch::none,
            lambda,
            64,
            false};
}

TEST(BlockCoder, TheSearchesCountTrulyAndTheTrellisFindsTheCheapestLevels) {
    const Quantisers quantisers({}, EncoderProfile::best);
    std::mt19937 random;
    std::array<Cost, 3> totals{};
    for (int round = 0; round < 400; ++round) {
        const bool intra = round % 2;
        BlockRules rules = searched_rules(quantisers, intra, 8, 900);
        // The first two blocks, intra and not, have nothing to code.
        Block<int16_t> coefficients{};
        for (int i = 0; i < (round < 2 ? 0 : 6); ++i)
            coefficients[zigzag_scan.coefficient_of[random() % 40]] = random() % 500 - 250;

        std::array<CodedBlock, 3> blocks{};
        std::array<Cost, 3> costs;
        for (int search = 0; search < 3; ++search) {
            rules.search = static_cast<LevelSearch>(search);
            totals[search] += costs[search] = choose_levels(rules, coefficients, blocks[search]);
            ASSERT_EQ(costs[search], true_cost(rules, coefficients, blocks[search]));
            ASSERT_EQ(coded_bits(blocks[search], rules.table), true_bits(rules, blocks[search]));

            WeighedBlock weighed;
            const Cost floor = weigh_levels(rules, coefficients, weighed);
            ASSERT_EQ(floor, plain_floor(rules, coefficients, blocks[0].coefficients()));
            ASSERT_LE(floor, costs[search]);
            CodedBlock again;
            ASSERT_EQ(choose_levels(rules, coefficients, weighed, again), costs[search]);
        }
        ASSERT_EQ(costs[2], cheapest_variant(rules, coefficients, blocks[0].coefficients(), {}));
    }
    EXPECT_LT(totals[1], totals[0]);
}

// Full blocks at the finest code: every level an escape, and then levels of every size. Their bits are the most that
// a search counts.
TEST(BlockCoder, TheSearchesCountFullBlocksTruly) {
    const Quantisers quantisers({}, EncoderProfile::best);
    std::mt19937 random;
    for (int round = 0; round < 40; ++round) {
        const bool intra = round % 2, escapes = round < 2;
        BlockRules rules = searched_rules(quantisers, intra, 1, escapes ? 1 : 900);
        Block<int16_t> coefficients;
        for (int16_t& coefficient : coefficients) {
            coefficient = static_cast<int16_t>(escapes ? (random() % 2 ? 4000 : -4000) : random() % 4001 - 2000);
        }
        for (const LevelSearch search : {LevelSearch::none, LevelSearch::greedy, LevelSearch::trellis}) {
            rules.search = search;
            CodedBlock block;
            const Cost cost = choose_levels(rules, coefficients, block);
            ASSERT_EQ(cost, true_cost(rules, coefficients, block));
            ASSERT_EQ(coded_bits(block, rules.table), true_bits(rules, block));
            ASSERT_TRUE(!escapes || std::ssize(block.coefficients()) == 64 - intra);
        }
    }
}

// The greedy walk as its rule reads, over the quantiser's levels: from the last to the first, a level is dropped when
// the bits that it adds to the codes, with the level kept after it, cost more than the error that it removes.
std::vector<CodedBlock::Coefficient> greedy_levels(const BlockRules& rules, const Block<int16_t>& coefficients,
                                                   std::span<const CodedBlock::Coefficient> quantised) {
    std::vector<CodedBlock::Coefficient> kept;
    const CodedBlock::Coefficient* next = nullptr;
    for (size_t i = quantised.size(); i-- > 0;) {
        const CodedBlock::Coefficient& coefficient = quantised[i];
        const int previous_index = i > 0 ? quantised[i - 1].index : rules.intra - 1;
        const int added_bits = code_bits(rules, previous_index, &coefficient) +
                               code_bits(rules, coefficient.index, next) - code_bits(rules, previous_index, next);
        if (Cost{rules.lambda} * added_bits <= removed_error(rules, coefficients, coefficient)) {
            kept.insert(kept.begin(), coefficient);
            next = &coefficient;
        }
    }
    return kept;
}

TEST(BlockCoder, TheGreedyWalkKeepsTheLevelsThatPayForTheirBits) {
    struct Case {
        bool intra;
        int quantiser_code;
        int lambda;
        const Scan& scan;
        const CoefficientTable& table;
        int kept_coefficients;
        int swing;  // of the residual samples
    };
    // Fine steps leave long blocks of large levels, some past the table; coarse ones short blocks of small levels.
    const Case cases[] = {
        {false, 2, 60, zigzag_scan, coefficient_table_zero, 64, 200},
        {false, 4, 400, zigzag_scan, coefficient_table_zero, 64, 40},
        {false, 12, 3000, alternate_scan, coefficient_table_zero, 64, 120},
        {false, 6, 900, zigzag_scan, coefficient_table_one, 20, 60},
        {true, 1, 30, zigzag_scan, coefficient_table_zero, 64, 250},
        {true, 4, 600, alternate_scan, coefficient_table_one, 64, 60},
        {true, 20, 9000, zigzag_scan, coefficient_table_one, 64, 250},
    };
    const Quantisers quantisers({}, EncoderProfile::normal);
    std::mt19937 random;
    for (const Case& test : cases) {
        for (int round = 0; round < 300; ++round) {
            const auto& steps = (test.intra ? quantisers.intra : quantisers.nonintra)[test.quantiser_code];
            BlockRules rules = {transform_kernels(SimdLevel::sse2),
                                steps,
                                test.scan,
                                test.table,
                                test.intra,
                                LevelSearch::none,
                                test.lambda,
                                test.kept_coefficients,
                                false};
            Block<int16_t> coefficients;
            const int swing = 1 + round % test.swing;
            for (int16_t& sample : coefficients) sample = std::uniform_int_distribution(-swing, swing)(random);
            rules.kernels.forward_dct(coefficients.data(), 8, coefficients);

            CodedBlock quantised, walked;
            choose_levels(rules, coefficients, quantised);
            rules.search = LevelSearch::greedy;
            const Cost cost = choose_levels(rules, coefficients, walked);
            const auto expected = greedy_levels(rules, coefficients, quantised.coefficients());
            ASSERT_EQ(walked.coefficients().size(), expected.size()) << test.quantiser_code << ' ' << round;
            for (size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(walked.coefficients()[i].index, expected[i].index) << test.quantiser_code << ' ' << round;
                ASSERT_EQ(walked.coefficients()[i].level, expected[i].level) << test.quantiser_code << ' ' << round;
            }
            ASSERT_EQ(cost, true_cost(rules, coefficients, walked));
            ASSERT_EQ(coded_bits(walked, rules.table), true_bits(rules, walked));

            // Weighed first, the block gets the same levels, and a floor that is never above their cost.
            WeighedBlock weighed;
            const Cost floor = weigh_levels(rules, coefficients, weighed);
            CodedBlock again;
            ASSERT_EQ(choose_levels(rules, coefficients, weighed, again), cost);
            ASSERT_TRUE(std::ranges::equal(again.coefficients(), walked.coefficients(),
                                           [](auto a, auto b) { return a.index == b.index && a.level == b.level; }));
            ASSERT_EQ(floor, plain_floor(rules, coefficients, quantised.coefficients()));
            ASSERT_LE(floor, cost);
        }
    }
}

// The shortest code of any level after any run, from the table.
int shortest_bits(const CoefficientTable& table) {
    int shortest = CoefficientTable::escape_length;
    for (int run = 0; run < 64; ++run) {
        for (int column = 1; column < 64; ++column) shortest = std::min(shortest, table.bits(run, column));
    }
    return shortest;
}

// Intra blocks of sources across the range, at fine and coarse steps, with either table, every level of the kernels:
// the floor from the coefficients alone is never above the weighed one, for either search that weighs. And it is that
// of its rule: the end of block, and for each level that stands, its coefficient's square less the shortest code where
// that is more; the DC coefficient, coded apart, left out.
TEST(BlockCoder, AnIntraFloorFromTheCoefficientsAloneIsBelowTheWeighedOne) {
    struct Case {
        int quantiser_code;
        int lambda;
        const CoefficientTable& table;
        int kept_coefficients;
    };
    const Case cases[] = {{1, 30, coefficient_table_zero, 64},
                          {4, 600, coefficient_table_one, 64},
                          {8, 2000, coefficient_table_zero, 20},
                          {20, 9000, coefficient_table_one, 64}};
    const Quantisers quantisers({}, EncoderProfile::best);
    std::mt19937 random;
    for (const Case& test : cases) {
        for (SimdLevel level : supported_levels()) {
            BlockRules rules = {transform_kernels(level),
                                quantisers.intra[test.quantiser_code],
                                zigzag_scan,
                                test.table,
                                true,
                                LevelSearch::greedy,
                                test.lambda,
                                test.kept_coefficients,
                                false};
            const int shortest = shortest_bits(test.table);
            for (int round = 0; round < 100; ++round) {
                std::array<Block<int16_t>, 2> blocks;
                const int middle = round % 256, swing = 1 + round % 128;
                for (int16_t& sample : blocks[0])
                    sample = std::clamp(middle + std::uniform_int_distribution(-swing, swing)(random), 0, 255);
                rules.kernels.forward_dct(blocks[0].data(), 8, blocks[0]);
                // A flat block but for one coefficient, which some rounds leave in the dead zone.
                blocks[1] = {};
                blocks[1][0] = static_cast<int16_t>(8 * 8 * middle);
                const int position = 1 + round % 63;
                blocks[1][position] = static_cast<int16_t>(round % 2 ? 8 * swing : -4 * round);

                std::array<Cost, 2> floors;
                const Cost sum = intra_floors_unweighed(rules, blocks, floors);
                ASSERT_EQ(sum, floors[0] + floors[1]);
                for (const LevelSearch search : {LevelSearch::greedy, LevelSearch::trellis}) {
                    rules.search = search;
                    for (int block = 0; block < 2; ++block) {
                        WeighedBlock weighed;
                        ASSERT_LE(floors[block], weigh_levels(rules, blocks[block], weighed)) << round;
                    }
                }
                const Cost single = blocks[1][position];
                const bool stands = std::abs(single) > rules.steps.dead_zone[position];
                const Cost gain = std::max<Cost>(0, single * single - Cost{test.lambda} * shortest);
                ASSERT_EQ(floors[1], test.lambda * test.table.end_of_block.length - (stands ? gain : 0)) << round;
            }
        }
    }
}

// Clause 7.4 worked by hand: F = (2 x level + sign for a non-intra block) x step / 32, towards zero; then saturation
// to -2048..2047; then, where the sum of the block is even, the last bit of F[7][7] changed.
TEST(BlockCoder, DequantisingSaturatesAndKeepsTheSumOdd) {
    struct Case {
        const char* what;
        bool intra;
        int step, intra_dc;
        std::vector<CodedBlock::Coefficient> levels;  // index in the scan, level
        std::vector<std::pair<int, int>> expected;    // position, coefficient; all others 0
    };
    // The first sixteen places of the zigzag scan, at their raster positions; the last level is negative.
    constexpr int zigzag_positions[16] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5};
    std::vector<CodedBlock::Coefficient> dense;
    std::vector<std::pair<int, int>> dense_expected = {{63, 1}};
    for (int index = 0; index < 16; ++index) {
        const int sign = index < 15 ? 1 : -1;
        dense.push_back({static_cast<int16_t>(index), static_cast<int16_t>(sign)});
        dense_expected.push_back({zigzag_positions[index], 3 * sign});
    }
    const Case cases[] = {
        {"an odd sum stands", false, 32, 0, {{0, 3}}, {{0, 7}}},
        {"and so does a negative one", false, 32, 0, {{0, -3}}, {{0, -7}}},
        {"an even sum gains 1 at the end", false, 32, 0, {{0, 1}, {1, 1}}, {{0, 3}, {1, 3}, {63, 1}}},
        {"an even last coefficient goes up", false, 64, 0, {{63, 1}}, {{63, 7}}},
        {"a negative one too", false, 64, 0, {{63, -1}}, {{63, -5}}},
        {"saturation at 2047", false, 255 * 112, 0, {{2, 2047}}, {{8, 2047}}},
        {"and at -2048, which is even", false, 255 * 112, 0, {{2, -2047}}, {{8, -2048}, {63, 1}}},
        {"an intra block's levels take no half step", true, 128, 1024, {{1, 5}}, {{0, 1024}, {1, 40}, {63, 1}}},
        {"nor does its DC alone", true, 128, 1024, {}, {{0, 1024}, {63, 1}}},
        {"an odd DC needs nothing", true, 128, 1023, {}, {{0, 1023}}},
        {"a dense block is spread out in the raster", false, 32, 0, dense, dense_expected},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        StepTable steps{};
        steps.intra = test.intra;
        steps.step.fill(static_cast<uint16_t>(test.step));
        steps.raster_step.fill(static_cast<uint16_t>(test.step));
        const BlockRules rules = {transform_kernels(SimdLevel::sse2),
                                  steps,
                                  zigzag_scan,
                                  coefficient_table_zero,
                                  test.intra,
                                  LevelSearch::none,
                                  0,
                                  64,
                                  false};
        CodedBlock block{};
        block.first = 64 - static_cast<int>(test.levels.size());
        std::ranges::copy(test.levels, block.storage + block.first);
        Block<int16_t> expected{}, coefficients;
        for (const auto& [position, value] : test.expected) expected[position] = static_cast<int16_t>(value);
        coefficients.fill(99);
        dequantise(rules, block, test.intra_dc, coefficients);
        EXPECT_EQ(coefficients, expected);
    }
}

// A wave of one frequency comes out as one level at its place in the scan, which a decoder reconstructs with the
// matrix entry of its raster position. The default intra matrix is not symmetric, so a step or a place of the forward
// DCT's layout taken for the raster's would show.
TEST(BlockCoder, AWaveComesBackAtItsPlaceAndItsOwnStep) {
    const Quantisers quantisers({}, EncoderProfile::fast);
    const TransformKernels& kernels = transform_kernels(SimdLevel::sse2);
    constexpr int code = 1;
    for (const Scan* scan : {&zigzag_scan, &alternate_scan}) {
        const BlockRules rules = {
            kernels, quantisers.intra[code], *scan, coefficient_table_zero, true, LevelSearch::none, 1, 64, true};
        for (int position = 1; position < 64; ++position) {
            const int row = position / 8, column = position % 8;
            Block<int16_t> samples;
            double exact = 0;
            for (int i = 0; i < 64; ++i) {
                const double wave = std::cos((2 * (i / 8) + 1) * row * std::numbers::pi / 16) *
                                    std::cos((2 * (i % 8) + 1) * column * std::numbers::pi / 16);
                samples[i] = static_cast<int16_t>(std::lround(100 * wave));
                exact += samples[i] * wave;
            }
            exact *= (row ? 0.5 : std::sqrt(0.125)) * (column ? 0.5 : std::sqrt(0.125));
            Block<int16_t> coefficients;
            kernels.forward_dct(samples.data(), 8, coefficients);
            CodedBlock coded;
            choose_levels(rules, coefficients, coded);

            const auto kept = coded.coefficients();
            const auto largest =
                std::ranges::max_element(kept, {}, [](auto coefficient) { return std::abs(coefficient.level); });
            ASSERT_NE(largest, kept.end()) << position;
            ASSERT_EQ(scan->position_of[largest->index], position);
            const int step = default_intra_matrix[position] * quantiser_scales[code];  // in sixteenths
            const int decoded = 2 * largest->level * step / 32;
            EXPECT_NEAR(decoded, exact, step / 16.0 + 1) << position;  // a step, and the truncation
            Block<int16_t> dequantised;
            dequantise(rules, coded, 0, dequantised);
            EXPECT_EQ(dequantised[position], decoded) << position;
            // Keeping every level reconstructs it where the forward DCT left it.
            ASSERT_TRUE(coded.has_reconstruction);
            EXPECT_EQ(coded.reconstruction[transposed(position)], decoded) << position;
        }
    }
}

}  // namespace
}  // namespace movra
