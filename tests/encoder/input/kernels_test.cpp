// Every kernel of the input on every level, against a scalar reference.
#include <gtest/gtest.h>

#include <random>

#include "encoder/input/analysis_kernels.h"
#include "encoder/input/lossless_kernels.h"
#include "encoder/input/streamed_copy.h"
#include "encoder/input/yuy2_kernels.h"
#include "tests/encoder/fixtures.h"

namespace movra {
namespace {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<int16_t>;

// Chroma rows of 24 samples are not aligned, and the planes are no whole number of 256-byte blocks.
constexpr int width = 48, height = 32;

// Takes the macroblock at sample 784, in the middle column of the second row, so that a wrong line
// size reads other samples. Steps of 2 from rows 0 and 1 give the two fields, a step of 1 the
// whole macroblock.
void check_analysis(const AnalysisKernels& kernels, const Bytes& a, const Bytes& b) {
    constexpr int at = 16 * width + 16;
    const auto stats = [&](int first_row, int step) {
        int sum = 0, sad = 0, squares = 0;
        for (int row = first_row; row < 16; row += step) {
            for (int i = at + row * width; i < at + row * width + 16; ++i) {
                sum += a[i];
                sad += std::abs(a[i] - b[i]);
                squares += a[i] * a[i];
            }
        }
        // The sum is divided by 16 before it is squared, and a kernel has to truncate at the same
        // place: a sum of 1000 gives 62 * 62 = 3844, where 1000 * 1000 / 256 gives 3906.
        return SampleStats{sum, sad, squares - (sum / 16) * (sum / 16)};
    };
    EXPECT_EQ(kernels.field_stats_mb(&a[at], &b[at], width), (FieldStats{stats(0, 2), stats(1, 2), stats(0, 1)}));
    EXPECT_EQ(kernels.block_sum_16x16(&a[at], width), stats(0, 1).sum);
    for (int size : {64, 256, 1408}) {
        int sad = 0;
        // Whole blocks of 256 alone count: a size of 64 gives 0, and 1408 the sum over the first
        // 1280.
        for (int i = 0; i < size - size % 256; ++i) sad += std::abs(a[i] - b[i]);
        EXPECT_EQ(kernels.plane_sad(a.data(), b.data(), size), sad);
    }
}

void check_yuy2(const Yuy2Kernels& kernels, const Bytes& packed) {
    for (int lines : {1, 2}) {
        const Geometry geometry(width, height, lines == 2 ? ChromaFormat::yuv420 : ChromaFormat::yuv422);
        Picture expected(geometry), actual(geometry);
        for (int i = 0; i < geometry.luma_size; ++i) expected.luma()[i] = packed[2 * i];
        for (int plane : {1, 2}) {
            for (int i = 0; i < geometry.chroma_size; ++i) {
                // A packed line has 96 bytes, and each four of them hold one sample of either
                // chroma plane, at byte 1 or 3. With two lines to a chroma row, sample 25 of plane
                // 2 is at 1 * 2 * 96 + 1 * 4 + 3 = 199.
                const int at = i / (width / 2) * lines * 2 * width + i % (width / 2) * 4 + 2 * plane - 1;
                // With one line to a row both terms are the same sample, and (x + x + 1) / 2 is x
                // again.
                expected[plane][i] = (packed[at] + packed[at + (lines - 1) * 2 * width] + 1) / 2;
            }
        }
        (lines == 2 ? kernels.yuy2_to_420_progressive : kernels.yuy2_to_422)(packed.data(), actual, geometry);
        EXPECT_EQ(actual, expected) << lines;
    }
}

void check_lossless(const LosslessKernels& kernels, const Bytes& bytes) {
    constexpr int columns = 24;
    const int size = static_cast<int>(bytes.size());
    Words samples(size), expected(size), differences(size), restored(size);
    kernels.widen_bytes(bytes.data(), samples.data(), size);
    EXPECT_EQ(samples, Words(bytes.begin(), bytes.end()));

    // The first four samples stand for themselves, the rest of the first row is predicted from
    // four samples back, and later rows from the row above: sample 30 from sample 6.
    for (int i = 0; i < size; ++i)
        expected[i] = bytes[i] - (i >= columns ? bytes[i - columns] : i >= 4 ? bytes[i - 4] : 0);
    kernels.lls_dpcm_forward(samples.data(), differences.data(), columns, size / columns);
    EXPECT_EQ(differences, expected);
    kernels.lls_dpcm_inverse(differences.data(), restored.data(), columns, size / columns);
    EXPECT_EQ(restored, samples);

    Bytes narrowed(size), clamped(size);
    // Tripling in place carries the differences past both limits: -1 becomes -3 and clamps to 0,
    // 100 becomes 300 and clamps to 255. The inverse above needs them untouched, so it has to run
    // first.
    for (int i = 0; i < size; ++i) clamped[i] = std::clamp<int>(differences[i] *= 3, 0, 255);
    kernels.narrow_words(differences.data(), narrowed.data(), size);
    EXPECT_EQ(narrowed, clamped);
}

TEST(InputKernels, EqualTheirReferencesOnEveryLevel) {
    std::mt19937 random(1);
    Bytes noise(2 * width * height), extremes = noise;
    for (uint8_t& sample : noise) sample = random();
    for (uint8_t& sample : extremes) sample = random() % 2 * 255;
    const Bytes zeros(noise.size()), full(noise.size(), 255);

    for (SimdLevel level : supported_levels()) {
        SCOPED_TRACE(static_cast<int>(level));
        for (const auto& [a, b] : {std::pair{noise, extremes}, {extremes, noise}, {full, zeros}, {zeros, full}}) {
            check_analysis(analysis_kernels(level), a, b);
            check_yuy2(yuy2_kernels(level), a);
            check_lossless(lossless_kernels(level), a);
        }
    }
}

// Rows that start on, 8 past and 3 past a 16-byte boundary, of every length of the three kinds of ends.
TEST(StreamedCopy, GivesWhatARowByRowCopyGives) {
    std::mt19937 random(2);
    Bytes from(4 * 80);
    for (uint8_t& sample : from) sample = random();
    for (int offset : {0, 8, 3}) {
        for (int row_size : {0, 1, 7, 8, 13, 16, 24, 40, 45}) {
            SCOPED_TRACE(testing::Message() << offset << " " << row_size);
            alignas(16) uint8_t expected[4 * 48 + 16], copied[4 * 48 + 16];
            std::fill_n(expected, std::size(expected), 0xAA);
            std::fill_n(copied, std::size(copied), 0xAA);
            for (int row = 0; row < 3; ++row) std::copy_n(&from[row * 80], row_size, expected + offset + row * 48);
            copy_rows_streamed(copied + offset, 48, from.data(), 80, row_size, 3);
            // The whole buffer is compared, not only the rows: a byte written before, between or
            // after them no longer holds 0xAA.
            EXPECT_TRUE(std::ranges::equal(copied, expected));
        }
    }
}

}  // namespace
}  // namespace movra
