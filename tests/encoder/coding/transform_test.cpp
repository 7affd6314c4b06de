#include "encoder/coding/transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

#include "encoder/coding/quantiser.h"
#include "encoder/coding/scans.h"
#include "encoder/coding/vlc_tables.h"
#include "tests/encoder/fixtures.h"

namespace movra {
namespace {

using Exact = std::array<double, 64>;

constexpr int max_level = 2047;  // of a level, and of a reconstructed coefficient

// By frequency and position.
const Exact basis = [] {
    Exact table;
    for (int i = 0; i < 64; ++i)
        table[i] = std::cos((2 * (i % 8) + 1) * (i / 8) * std::numbers::pi / 16) / (i < 8 ? std::sqrt(8) : 2);
    return table;
}();

Exact exact_transform(const Block<int16_t>& block, bool inverse) {
    Exact values;
    std::ranges::copy(block, values.begin());
    for (int pass = 0; pass < 2; ++pass) {
        Exact transposed{};
        for (int i = 0; i < 64; ++i) {
            for (int k = 0; k < 8; ++k)
                transposed[i] += values[i % 8 * 8 + k] * basis[inverse ? k * 8 + i / 8 : i / 8 * 8 + k];
        }
        values = transposed;
    }
    return values;
}

Block<int16_t> random_block(std::mt19937& random, int lowest, int highest) {
    Block<int16_t> block;
    for (int16_t& value : block) value = std::uniform_int_distribution(lowest, highest)(random);
    return block;
}

// The full swing with the signs of one basis function, which gives the largest coefficient there is.
Block<int16_t> extreme_block(int frequency, int swing) {
    Block<int16_t> block;
    for (int i = 0; i < 64; ++i)
        block[i] = basis[frequency / 8 * 8 + i / 8] * basis[frequency % 8 * 8 + i % 8] > 0 ? swing : -swing;
    return block;
}

// Within -255..255: the result over a black and over a white prediction.
Block<int16_t> inverse_dct(SimdLevel level, const Block<int16_t>& coefficients) {
    Block<uint8_t> over_black{}, over_white;
    over_white.fill(255);
    transform_kernels(level).add_inverse_dct(coefficients, over_black);
    transform_kernels(level).add_inverse_dct(coefficients, over_white);
    Block<int16_t> samples;
    for (int i = 0; i < 64; ++i) samples[i] = over_black[i] + over_white[i] - 255;
    return samples;
}

// The default matrices' steps, and the flat matrices' of the largest entry, whose coarsest steps give the largest
// reconstructions.
std::array<Quantisers, 2> default_and_flat_quantisers() {
    QuantMatrices flat;
    flat.intra_matrix.fill(max_matrix_entry);
    flat.nonintra_matrix.fill(max_matrix_entry);
    return {Quantisers({}, EncoderProfile::normal), Quantisers(flat, EncoderProfile::normal)};
}

TEST(TransformKernels, EveryLevelGivesTheSameBitsCloseToTheExactOnes) {
    std::mt19937 random;
    const std::array quantisers = default_and_flat_quantisers();
    for (int round = 0; round < 600; ++round) {
        const Block<int16_t> samples =
            round < 128 ? extreme_block(round / 2, round % 2 ? 255 : -255) : random_block(random, -255, 255);
        const Block<int16_t> wild = random_block(random, -2048, 2047);
        const Exact exact = exact_transform(samples, false);
        const Quantisers& tables = quantisers[round / 2 % 2];
        const StepTable& step = (round % 2 ? tables.intra : tables.nonintra)[1 + round % max_quantiser_code];
        const Scan& scan = round % 3 ? zigzag_scan : alternate_scan;
        Block<int16_t> first;
        transform_kernels(SimdLevel::mmx).forward_dct(samples.data(), 8, first);
        for (int i = 0; i < 64; ++i) ASSERT_NEAR(first[transposed(i)] / 8.0, exact[i], 0.35) << round;

        for (SimdLevel level : supported_levels()) {
            Block<int16_t> coefficients, magnitudes;
            QuantisedBlock quantised;
            transform_kernels(level).forward_dct(samples.data(), 8, coefficients);
            ASSERT_EQ(coefficients, first);
            const uint64_t standing = transform_kernels(level).quantise(coefficients, step, magnitudes);
            ASSERT_EQ(transform_kernels(level).weigh(coefficients, step, scan.index_of, quantised), standing);
            // Weighed for keeping every level: the same levels, and their gains summed as an int adds them up.
            // And what they reconstruct to, as clause 7.4 has it before mismatch control, 0 elsewhere.
            QuantisedBlock kept;
            int gain = 0, expected_gain = 0;
            Block<int16_t> reconstruction;
            reconstruction.fill(99);
            const uint64_t all_standing = standing & ~uint64_t{step.intra};
            ASSERT_EQ(
                transform_kernels(level).weigh_all(coefficients, step, scan.index_of, kept, gain, &reconstruction),
                all_standing);
            for (int i = 0; i < 64; ++i) {
                if (!(all_standing >> i & 1)) {
                    ASSERT_EQ(reconstruction[i], 0);
                    continue;
                }
                ASSERT_EQ(kept.levels[i], quantised.levels[i]);
                expected_gain = static_cast<int>(static_cast<unsigned>(expected_gain) + quantised.gains[i]);
                const int level = quantised.levels[i] >> 16;
                const int size = std::min((2 * std::abs(level) + !step.intra) * step.step[i] / 32,
                                          level < 0 ? max_level + 1 : max_level);
                ASSERT_EQ(reconstruction[i], level < 0 ? -size : size) << round << ' ' << i;
            }
            ASSERT_EQ(gain, expected_gain) << round;
            // Above the dead zone and a magnitude of their own: the mask of those, and their squares summed.
            for (const int least : {0, 300, 32767}) {
                uint64_t expected_mask = 0;
                int squares = -1, expected_squares = 0;
                for (int i = 0; i < 64; ++i) {
                    const int size = std::abs(coefficients[i]);
                    if (size <= step.dead_zone[i] || size <= least) continue;
                    expected_mask |= uint64_t{1} << i;
                    expected_squares += size * size;
                }
                ASSERT_EQ(transform_kernels(level).squares_above(coefficients, step, least, squares), expected_mask);
                ASSERT_EQ(squares, expected_squares) << round << ' ' << least;
            }
            for (int i = 0; i < 64; ++i) {
                const int size = std::abs(coefficients[i]);
                ASSERT_EQ(standing >> i & 1, size > step.dead_zone[i]);
                if (size <= step.dead_zone[i]) continue;
                const int magnitude = std::max((size + step.rounding[i]) * step.multiplier[i] >> 16, 1);
                ASSERT_EQ(magnitudes[i], magnitude);
                const int level = std::min(magnitude, 2047);
                ASSERT_EQ(quantised.columns[i], CoefficientTable::column(level));
                // With the coefficient's index in the scan below the level, as a coded block's coefficient has it.
                ASSERT_EQ(quantised.levels[i], (coefficients[i] < 0 ? -level : level) * 65536 + scan.index_of[i]);
                ASSERT_EQ(scan.coefficient_of[scan.index_of[i]], i);
                // The error that the level removes, against leaving the coefficient out.
                const int64_t error = size - 8 * ((2 * level + !step.intra) * step.step[i] / 32);
                ASSERT_EQ(quantised.gains[i], int64_t{size} * size - error * error) << round << ' ' << i;
            }
            ASSERT_EQ(inverse_dct(level, wild), inverse_dct(SimdLevel::mmx, wild));
        }
    }
}

// Predictions that the inverse kernels add to: one of random samples, and the two ends, where sums clamp.
struct Predictions {
    Block<uint8_t> mixed, dark, bright;
};

Predictions predictions() {
    std::mt19937 random;
    Predictions made{};
    for (uint8_t& sample : made.mixed) sample = static_cast<uint8_t>(random());
    made.bright.fill(255);
    return made;
}

// Levels few, many and everywhere, up to 2047 at the coarsest steps, where they saturate: every level dequantises a
// block as clause 7.4 does, with mismatch control, and puts an intra block's DC coefficient first; and transforms
// the same coefficients from weigh_all's layout as from the dequantised block.
// Two blocks at once, the second with the row step of a luma block, as the trials give them: each as alone, both ways.
TEST(TransformKernels, APairOfBlocksTransformsAsEachBlockAlone) {
    std::mt19937 random;
    for (int round = 0; round < 64; ++round) {
        const Block<int16_t> first = extreme_block(round, round % 2 ? 255 : -255);
        const Block<int16_t> second = random_block(random, -255, 255);
        alignas(16) std::array<int16_t, 128> rows{};
        for (int i = 0; i < 64; ++i) rows[i / 8 * 16 + i % 8] = second[i];
        Block<int16_t> first_alone, second_alone;
        transform_kernels(SimdLevel::mmx).forward_dct(first.data(), 8, first_alone);
        transform_kernels(SimdLevel::mmx).forward_dct(second.data(), 8, second_alone);
        for (SimdLevel level : supported_levels()) {
            Block<int16_t> first_coefficients, second_coefficients;
            transform_kernels(level).forward_dct_pair(first.data(), 8, rows.data(), 16, first_coefficients,
                                                      second_coefficients);
            ASSERT_EQ(first_coefficients, first_alone) << round;
            ASSERT_EQ(second_coefficients, second_alone) << round;
        }

        const Block<int16_t> coefficients[2] = {random_block(random, -300, 300), random_block(random, -2048, 2047)};
        Block<uint8_t> predictions[2];
        for (Block<uint8_t>& prediction : predictions)
            std::ranges::generate(prediction, [&] { return std::uniform_int_distribution(0, 255)(random); });
        Block<uint8_t> alone[2] = {predictions[0], predictions[1]};
        for (int block = 0; block < 2; ++block)
            transform_kernels(SimdLevel::mmx).add_inverse_dct(coefficients[block], alone[block]);
        // And from reconstructions as weigh_all leaves them, each block with its own DC coefficient and its own
        // mismatch control: the sums of the two blocks differ in their lowest bit as often as not.
        const int intra_dcs[2] = {round % 3 ? 0 : 1024, std::uniform_int_distribution(0, 2047)(random)};
        Block<uint8_t> weighed_alone[2] = {predictions[0], predictions[1]};
        for (int block = 0; block < 2; ++block) {
            transform_kernels(SimdLevel::mmx)
                .add_inverse_weighed(coefficients[block], intra_dcs[block], weighed_alone[block]);
        }
        for (SimdLevel level : supported_levels()) {
            Block<uint8_t> pair[2] = {predictions[0], predictions[1]};
            transform_kernels(level).add_inverse_dct_pair(coefficients[0], coefficients[1], pair[0], pair[1]);
            ASSERT_EQ(pair[0], alone[0]) << round;
            ASSERT_EQ(pair[1], alone[1]) << round;
            Block<uint8_t> weighed[2] = {predictions[0], predictions[1]};
            transform_kernels(level).add_inverse_weighed_pair(coefficients[0], intra_dcs[0], coefficients[1],
                                                              intra_dcs[1], weighed[0], weighed[1]);
            ASSERT_EQ(weighed[0], weighed_alone[0]) << round;
            ASSERT_EQ(weighed[1], weighed_alone[1]) << round;
        }
    }
}

TEST(TransformKernels, EveryLevelDequantisesAsTheStandardDoes) {
    std::mt19937 random;
    const std::array quantisers = default_and_flat_quantisers();
    for (int round = 0; round < 600; ++round) {
        const Quantisers& tables = quantisers[round / 2 % 2];
        const StepTable& step = (round % 2 ? tables.intra : tables.nonintra)[1 + round / 4 % max_quantiser_code];
        const int percent = std::array{10, 60, 100}[round % 3], largest = round % 5 ? 40 : max_level;
        Block<int16_t> levels{};
        for (int i = step.intra; i < 64; ++i) {
            if (std::uniform_int_distribution(1, 100)(random) > percent) continue;
            const int magnitude = std::uniform_int_distribution(1, largest)(random);
            levels[i] = static_cast<int16_t>(random() % 2 ? magnitude : -magnitude);
        }
        const int intra_dc = step.intra ? std::uniform_int_distribution(0, 2047)(random) : 0;
        Block<int16_t> expected{};
        int sum = expected[0] = static_cast<int16_t>(intra_dc);
        for (int i = 0; i < 64; ++i) {
            if (levels[i] == 0) continue;
            const int size = std::min((2 * std::abs(levels[i]) + !step.intra) * step.raster_step[i] / 32,
                                      levels[i] < 0 ? max_level + 1 : max_level);
            expected[i] = static_cast<int16_t>(levels[i] < 0 ? -size : size);
            sum += expected[i];
        }
        // The same before mismatch control and the DC coefficient, laid out as weigh_all reconstructs it.
        Block<int16_t> weighed;
        for (int i = 0; i < 64; ++i) weighed[transposed(i)] = i == 0 && step.intra ? 0 : expected[i];
        if (sum % 2 == 0) expected[63] ^= 1;
        Block<uint8_t> whole = predictions().mixed;
        transform_kernels(SimdLevel::mmx).add_inverse_dct(expected, whole);
        for (SimdLevel level : supported_levels()) {
            Block<int16_t> coefficients;
            coefficients.fill(99);
            transform_kernels(level).dequantise(levels, step, intra_dc, coefficients);
            ASSERT_EQ(coefficients, expected) << round;
            // Transformed from there, it gives what the dequantised block gives.
            Block<uint8_t> samples = predictions().mixed;
            transform_kernels(level).add_inverse_weighed(weighed, intra_dc, samples);
            ASSERT_EQ(samples, whole) << round;
        }
    }
}

// Every DC coefficient, with and without mismatch control's 1 at the end, over dark, bright and mixed predictions.
TEST(TransformKernels, TheInverseOfADcCoefficientIsThatOfTheWholeBlock) {
    const auto [mixed, dark, bright] = predictions();
    for (int dc = -2048; dc < 2048; ++dc) {
        for (int corner = 0; corner < 2; ++corner) {
            Block<int16_t> coefficients{};
            coefficients[0] = static_cast<int16_t>(dc);
            coefficients[63] = static_cast<int16_t>(corner);
            for (const Block<uint8_t>* prediction : {&dark, &bright, &mixed}) {
                Block<uint8_t> whole = *prediction;
                transform_kernels(SimdLevel::mmx).add_inverse_dct(coefficients, whole);
                for (SimdLevel level : supported_levels()) {
                    Block<uint8_t> samples = *prediction;
                    transform_kernels(level).add_inverse_dc(dc, corner, samples);
                    ASSERT_EQ(samples, whole) << dc << ' ' << corner;
                }
            }
        }
    }
}

// Every position but the DC coefficient's and every value, with and without mismatch control's 1 at the end, over a
// mixed prediction and, for the values whose samples reach past the ends, over dark and bright ones.
TEST(TransformKernels, TheInverseOfASingleCoefficientIsThatOfTheWholeBlock) {
    const auto [mixed, dark, bright] = predictions();
    for (int position = 1; position < 64; ++position) {
        for (int value = -2048; value < 2048; ++value) {
            for (int corner = 0; corner < (position == 63 ? 1 : 2); ++corner) {
                Block<int16_t> coefficients{};
                coefficients[63] = static_cast<int16_t>(corner);
                coefficients[position] = static_cast<int16_t>(value);
                for (const Block<uint8_t>* prediction : {&mixed, &dark, &bright}) {
                    if (prediction != &mixed && std::abs(value) < 1000 && value % 97 != 0) continue;
                    Block<uint8_t> whole = *prediction;
                    transform_kernels(SimdLevel::mmx).add_inverse_dct(coefficients, whole);
                    for (SimdLevel level : supported_levels()) {
                        Block<uint8_t> samples = *prediction;
                        transform_kernels(level).add_inverse_single(position, value, corner, samples);
                        ASSERT_EQ(samples, whole) << position << ' ' << value << ' ' << corner;
                    }
                }
            }
        }
    }
}

TEST(TransformKernels, TheInverseMeetsIeee1180) {
    constexpr int blocks = 10'000;
    for (const auto& [lowest, highest] : {std::pair{-256, 255}, {-255, 256}, {-5, 5}, {-300, 300}}) {
        std::mt19937 random;
        Exact error_sums{}, squared_sums{};
        for (int round = 0; round < blocks; ++round) {
            Block<int16_t> coefficients;
            std::ranges::transform(exact_transform(random_block(random, lowest, highest), false), coefficients.begin(),
                                   [](double value) { return std::clamp(std::lround(value), -2048l, 2047l); });
            const Exact exact = exact_transform(coefficients, true);
            const Block<int16_t> samples = inverse_dct(SimdLevel::sse2, coefficients);
            for (int i = 0; i < 64; ++i) {
                const int error = samples[i] - std::clamp(std::lround(exact[i]), -255l, 255l);
                if (std::abs(error) > 1) FAIL() << "peak error " << error;
                error_sums[i] += error;
                squared_sums[i] += error * error;
            }
        }
        for (int i = 0; i < 64; ++i) {
            EXPECT_LE(std::abs(error_sums[i]) / blocks, 0.015);
            EXPECT_LE(squared_sums[i] / blocks, 0.06);
        }
        EXPECT_LE(std::abs(std::reduce(error_sums.begin(), error_sums.end())) / (64 * blocks), 0.0015);
        EXPECT_LE(std::reduce(squared_sums.begin(), squared_sums.end()) / (64 * blocks), 0.02);
    }
    EXPECT_EQ(inverse_dct(SimdLevel::sse2, {}), Block<int16_t>{});
}

}  // namespace
}  // namespace movra
