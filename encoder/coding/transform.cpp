#include "encoder/coding/transform.h"

#include "encoder/base/simd.h"
#include "encoder/coding/vlc_tables.h"

namespace movra {
namespace {

// cos(k pi / 16) / 2, with 15 bits below the point.
constexpr int cosine_bits = 15;
constexpr int c1 = 16069, c2 = 15137, c3 = 13623, c4 = 11585, c5 = 9102, c6 = 6270, c7 = 3196;

// The odd half of the 8-point transform. It is symmetric, so it serves both directions.
constexpr int odd_basis[4][4] = {{c1, c3, c5, c7}, {c3, -c7, -c1, -c5}, {c5, -c1, c7, c3}, {c7, -c5, c3, -c1}};

// Between the two passes of the inverse DCT: enough for IEEE 1180, and room for every block that pictures give.
constexpr int idct_fraction_bits = 4;

constexpr int max_level = 2047;

alignas(32) constexpr int16_t lane_numbers[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
alignas(16) constexpr int16_t first_lane[8] = {-1, 0, 0, 0, 0, 0, 0, 0};
alignas(16) constexpr int16_t last_lane[8] = {0, 0, 0, 0, 0, 0, 0, -1};
alignas(16) constexpr int16_t last_lane_one[8] = {0, 0, 0, 0, 0, 0, 0, 1};

// A block of 16-bit values in registers. Both transforms work down the columns, many columns at once.
template <class Vec>
struct BlockRegisters {
    static constexpr int lanes = Vec::bytes / 2;
    static constexpr int per_row = 8 / lanes;
    static constexpr int count = 8 * per_row;

    BlockRegisters() = default;
    BlockRegisters(const int16_t* values, int stride) {
        for (int i = 0; i < count; ++i)
            regs[i] = Vec::load_aligned(values + i / per_row * stride + i % per_row * lanes);
    }

    // A perfect shuffle rotates the six bits of every value's position by one; three of them swap row and column.
    void transpose() {
        for (int round = 0; round < 3; ++round) {
            const BlockRegisters before = *this;
            for (int i = 0; i < count / 2; ++i) {
                regs[2 * i] = Vec::interleave_low16(before.regs[i], before.regs[i + count / 2]);
                regs[2 * i + 1] = Vec::interleave_high16(before.regs[i], before.regs[i + count / 2]);
            }
        }
    }

    typename Vec::Reg regs[count];
};

// One register's lanes, widened to 32 bits.
template <class Vec>
struct Wide {
    Wide operator+(Wide other) const { return {Vec::add32(low, other.low), Vec::add32(high, other.high)}; }
    Wide operator-(Wide other) const { return {Vec::sub32(low, other.low), Vec::sub32(high, other.high)}; }

    static Wide half(int shift) { return {Vec::splat32(1 << (shift - 1)), Vec::splat32(1 << (shift - 1))}; }

    auto narrowed(int shift) const {
        return Vec::pack_signed32(Vec::shift_right_signed32(low, shift), Vec::shift_right_signed32(high, shift));
    }

    typename Vec::Reg low, high;
};

// a x weight_a + b x weight_b in every lane.
template <class Vec>
Wide<Vec> weighted(typename Vec::Reg a, int weight_a, typename Vec::Reg b, int weight_b) {
    const auto weights = Vec::splat32(weight_b << 16 | (weight_a & 0xFFFF));
    return {Vec::multiply_add16(Vec::interleave_low16(a, b), weights),
            Vec::multiply_add16(Vec::interleave_high16(a, b), weights)};
}

template <class Vec>
Wide<Vec> odd_part(const typename Vec::Reg (&in)[4], int k) {
    const auto& basis = odd_basis[k];
    return weighted<Vec>(in[0], basis[0], in[1], basis[1]) + weighted<Vec>(in[2], basis[2], in[3], basis[3]);
}

// A vector type whose lanes multiply with rounding at 15 bits.
template <class Vec>
concept RoundsProducts = requires(typename Vec::Reg a) {
    Vec::multiply_rounded16(a, a);
};

template <class Vec, int shift>
void forward_columns(BlockRegisters<Vec>& block) {
    for (int part = 0; part < block.per_row; ++part) {
        const auto row = [&](int n) -> auto& { return block.regs[n * block.per_row + part]; };
        const auto rounded = [&](Wide<Vec> sum) { return (sum + Wide<Vec>::half(shift)).narrowed(shift); };

        typename Vec::Reg sums[4], differences[4];
        for (int n = 0; n < 4; ++n) {
            sums[n] = Vec::add16(row(n), row(7 - n));
            differences[n] = Vec::sub16(row(n), row(7 - n));
        }
        const auto outer = Vec::add16(sums[0], sums[3]), inner = Vec::add16(sums[1], sums[2]);
        const auto outer_slope = Vec::sub16(sums[0], sums[3]), inner_slope = Vec::sub16(sums[1], sums[2]);
        // In the first pass, of samples within -255..255, outer +- inner stays within 2,040, and shifted up by the
        // bits that the pass keeps below the point it still fits in 16 bits: c4 times it, rounded at `shift`, is then
        // one rounding multiply, the very number that the products in 32 bits give.
        if constexpr (RoundsProducts<Vec> && shift == cosine_bits - dct_fraction_bits) {
            const auto scaled = [](typename Vec::Reg sum) {
                return Vec::multiply_rounded16(Vec::shift_left16(sum, cosine_bits - shift), Vec::splat16(c4));
            };
            row(0) = scaled(Vec::add16(outer, inner));
            row(4) = scaled(Vec::sub16(outer, inner));
        } else {
            row(0) = rounded(weighted<Vec>(outer, c4, inner, c4));
            row(4) = rounded(weighted<Vec>(outer, c4, inner, -c4));
        }
        row(2) = rounded(weighted<Vec>(outer_slope, c2, inner_slope, c6));
        row(6) = rounded(weighted<Vec>(outer_slope, c6, inner_slope, -c2));
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) row(2 * k + 1) = rounded(odd_part<Vec>(differences, k));
    }
}

template <class Vec>
void inverse_columns(BlockRegisters<Vec>& block, int shift) {
    for (int part = 0; part < block.per_row; ++part) {
        const auto row = [&](int n) -> auto& { return block.regs[n * block.per_row + part]; };

        const auto outer = weighted<Vec>(row(0), c4, row(4), c4) + Wide<Vec>::half(shift);
        const auto inner = weighted<Vec>(row(0), c4, row(4), -c4) + Wide<Vec>::half(shift);
        const auto outer_slope = weighted<Vec>(row(2), c2, row(6), c6);
        const auto inner_slope = weighted<Vec>(row(2), c6, row(6), -c2);
        const Wide<Vec> even[4] = {outer + outer_slope, inner + inner_slope, inner - inner_slope, outer - outer_slope};
        const typename Vec::Reg odd_rows[4] = {row(1), row(3), row(5), row(7)};
#pragma GCC unroll 4
        for (int n = 0; n < 4; ++n) {
            const auto odd = odd_part<Vec>(odd_rows, n);
            row(n) = (even[n] + odd).narrowed(shift);
            row(7 - n) = (even[n] - odd).narrowed(shift);
        }
    }
}

template <class Vec>
void forward_transform(BlockRegisters<Vec>& block) {
    forward_columns<Vec, cosine_bits - dct_fraction_bits>(block);
    block.transpose();
    // Left down the columns: see transposed().
    forward_columns<Vec, cosine_bits>(block);
}

template <class Vec>
[[gnu::flatten]] void forward_dct(const int16_t* samples, int stride, Block<int16_t>& coefficients) {
    BlockRegisters<Vec> block(samples, stride);
    forward_transform(block);
    for (int i = 0; i < block.count; ++i) Vec::store_aligned(&coefficients[i * block.lanes], block.regs[i]);
    Vec::finish();
}

template <auto forward_dct>
void forward_dct_each(const int16_t* first, int first_stride, const int16_t* second, int second_stride,
                      Block<int16_t>& first_coefficients, Block<int16_t>& second_coefficients) {
    forward_dct(first, first_stride, first_coefficients);
    forward_dct(second, second_stride, second_coefficients);
}

// The first block in the low halves of the registers, the second in the high ones. One block alone would take two
// rows to a register, whose passes wait on the swaps between halves: side by side, both go as fast as one does in
// SSE2's registers.
void forward_dct_halves(const int16_t* first, int first_stride, const int16_t* second, int second_stride,
                        Block<int16_t>& first_coefficients, Block<int16_t>& second_coefficients) {
    using Vec = Avx2Halves;
    BlockRegisters<Vec> block;
    for (int i = 0; i < block.count; ++i)
        block.regs[i] = Vec::load_halves(first + i * first_stride, second + i * second_stride);
    forward_transform(block);
    for (int i = 0; i < block.count; ++i)
        Vec::store_halves(&first_coefficients[i * block.lanes], &second_coefficients[i * block.lanes], block.regs[i]);
    Vec::finish();
}

template <class Vec>
void inverse_transform(BlockRegisters<Vec>& block) {
    inverse_columns(block, cosine_bits - idct_fraction_bits);
    block.transpose();
    inverse_columns(block, cosine_bits + idct_fraction_bits);
    block.transpose();
}

// Rows i and i + 1 of the block added to their prediction, with saturation.
template <class Vec>
typename Vec::Reg added_rows(const BlockRegisters<Vec>& block, int i, typename Vec::Reg prediction) {
    const auto low = Vec::add16(block.regs[i], Vec::interleave_low8(prediction, Vec::zero()));
    const auto high = Vec::add16(block.regs[i + 1], Vec::interleave_high8(prediction, Vec::zero()));
    return Vec::pack_unsigned16(low, high);
}

// Of a reconstruction that weigh_all gives, in registers: adds an intra block's DC coefficient, `intra_dc` in every
// lane, and mismatch control, and turns it from the forward DCT's layout. Avx2Halves takes two blocks, each in its
// half, with its own DC coefficient and its own sum.
template <class Vec>
void add_dc_and_mismatch(BlockRegisters<Vec>& block, typename Vec::Reg intra_dc) {
    constexpr int lanes = BlockRegisters<Vec>::lanes;
    constexpr bool halves = std::is_same_v<Vec, Avx2Halves>;
    // Lanes of a row of eight from `from`: in each half where the halves take a block each.
    const auto lanes_of = [](const int16_t* row, int from) {
        if constexpr (halves) {
            return Vec::load_halves(row, row);
        } else {
            return Vec::load(row + from);
        }
    };
    auto& first = block.regs[0];
    auto& last = block.regs[block.count - 1];
    first = Vec::add16(first, Vec::bit_and(lanes_of(first_lane, 0), intra_dc));
    auto sum = first;
    for (int i = 1; i < block.count; ++i) sum = Vec::add16(sum, block.regs[i]);
    // Only the sum's lowest bit counts, which the 16-bit lanes keep. The end of the block is the last lane in either
    // layout.
    const auto pairs = Vec::multiply_add16(sum, Vec::splat16(1));
    if constexpr (halves) {
        // Each half's sum in the lane of its own end of block.
        const auto totals = Vec::shift_left32(Vec::sums32_by_half(pairs), 16);
        last = Vec::bit_xor(last, Vec::bit_and(lanes_of(last_lane_one, 0), Vec::bit_xor(totals, Vec::splat16(-1))));
    } else {
        const int total = Vec::sum32(pairs);
        last = Vec::bit_xor(last, Vec::bit_and(lanes_of(last_lane, 8 - lanes), Vec::splat16(~total & 1)));
    }
    block.transpose();
}

// With `weighed`, of coefficients laid out as the forward DCT leaves them, without an intra block's DC coefficient
// or mismatch control, which both take a lane or two in registers.
template <class Vec, bool weighed>
[[gnu::flatten]] void inverse_dct(const Block<int16_t>& coefficients, int intra_dc, Block<uint8_t>& samples) {
    BlockRegisters<Vec> block(coefficients.data(), 8);
    if constexpr (weighed) add_dc_and_mismatch(block, Vec::splat16(intra_dc));
    inverse_transform(block);
    for (int i = 0; i < block.count; i += 2) {
        uint8_t* const at = &samples[i * block.lanes];
        Vec::store_aligned(at, added_rows(block, i, Vec::load_aligned(at)));
    }
    Vec::finish();
}

template <class Vec>
void add_inverse_dct(const Block<int16_t>& coefficients, Block<uint8_t>& samples) {
    inverse_dct<Vec, false>(coefficients, 0, samples);
}

template <auto add_inverse_dct>
void add_inverse_each(const Block<int16_t>& first_coefficients, const Block<int16_t>& second_coefficients,
                      Block<uint8_t>& first_samples, Block<uint8_t>& second_samples) {
    add_inverse_dct(first_coefficients, first_samples);
    add_inverse_dct(second_coefficients, second_samples);
}

// As forward_dct_halves: the first block in the low halves, the second in the high ones.
void load_halves(BlockRegisters<Avx2Halves>& block, const Block<int16_t>& first, const Block<int16_t>& second) {
    for (int i = 0; i < block.count; ++i)
        block.regs[i] = Avx2Halves::load_halves(&first[i * block.lanes], &second[i * block.lanes]);
}

// Transforms both blocks back and adds each to its own samples.
void add_inverse_halves(BlockRegisters<Avx2Halves>& block, Block<uint8_t>& first_samples,
                        Block<uint8_t>& second_samples) {
    using Vec = Avx2Halves;
    inverse_transform(block);
    for (int i = 0; i < block.count; i += 2) {
        uint8_t* const first = &first_samples[i * block.lanes];
        uint8_t* const second = &second_samples[i * block.lanes];
        Vec::store_halves(first, second, added_rows(block, i, Vec::load_halves(first, second)));
    }
    Vec::finish();
}

void add_inverse_dct_halves(const Block<int16_t>& first_coefficients, const Block<int16_t>& second_coefficients,
                            Block<uint8_t>& first_samples, Block<uint8_t>& second_samples) {
    BlockRegisters<Avx2Halves> block;
    load_halves(block, first_coefficients, second_coefficients);
    add_inverse_halves(block, first_samples, second_samples);
}

template <class Vec>
void add_inverse_weighed(const Block<int16_t>& reconstruction, int intra_dc, Block<uint8_t>& samples) {
    inverse_dct<Vec, true>(reconstruction, intra_dc, samples);
}

template <auto add_inverse_weighed>
void add_inverse_weighed_each(const Block<int16_t>& first_reconstruction, int first_dc,
                              const Block<int16_t>& second_reconstruction, int second_dc, Block<uint8_t>& first_samples,
                              Block<uint8_t>& second_samples) {
    add_inverse_weighed(first_reconstruction, first_dc, first_samples);
    add_inverse_weighed(second_reconstruction, second_dc, second_samples);
}

// As add_inverse_dct_halves, each block with its own DC coefficient and its own mismatch control.
void add_inverse_weighed_halves(const Block<int16_t>& first_reconstruction, int first_dc,
                                const Block<int16_t>& second_reconstruction, int second_dc,
                                Block<uint8_t>& first_samples, Block<uint8_t>& second_samples) {
    BlockRegisters<Avx2Halves> block;
    load_halves(block, first_reconstruction, second_reconstruction);
    add_dc_and_mismatch(block,
                        Avx2Halves::splat16_halves(static_cast<int16_t>(first_dc), static_cast<int16_t>(second_dc)));
    add_inverse_halves(block, first_samples, second_samples);
}

// The weight of coefficient u of a column or row in value y of the inverse transform, as its even and odd halves give
// it.
constexpr auto inverse_basis = [] {
    constexpr int even[4][4] = {{c4, c4, c4, c4}, {c2, c6, -c6, -c2}, {c4, -c4, -c4, c4}, {c6, -c2, c2, -c6}};
    std::array<std::array<int, 8>, 8> basis{};
    for (int y = 0; y < 4; ++y) {
        for (int k = 0; k < 4; ++k) {
            basis[2 * k][y] = basis[2 * k][7 - y] = even[k][y];
            basis[2 * k + 1][y] = odd_basis[y][k];
            basis[2 * k + 1][7 - y] = -odd_basis[y][k];
        }
    }
    return basis;
}();

// What the first pass of the inverse DCT makes of a 1 at the end of the block: a value in row y of the last column.
constexpr auto corner_column = [] {
    std::array<int, 8> column{};
    for (int y = 0; y < 8; ++y)
        column[y] =
            ((1 << (cosine_bits - idct_fraction_bits - 1)) + inverse_basis[7][y]) >> (cosine_bits - idct_fraction_bits);
    return column;
}();

// What a 1 at the end of the block adds to each sample before the second pass of the inverse DCT rounds it: the
// second pass spreads the first's last column along each row.
alignas(16) constexpr auto corner_terms = [] {
    std::array<int32_t, 64> terms{};
    for (int i = 0; i < 64; ++i) terms[i] = inverse_basis[7][i % 8] * corner_column[i / 8];
    return terms;
}();

// Adds to the prediction, clamped, each sample that `sample(at)` gives as 32-bit words from the block's sample `at`.
template <class Vec, class Sample>
void add_to_prediction(const Sample& sample, Block<uint8_t>& samples) {
    constexpr int words = Vec::bytes / 4;
    for (int at = 0; at < 64; at += Vec::bytes) {
        const auto prediction = Vec::load_aligned(&samples[at]);
        const auto low = Vec::add16(Vec::pack_signed32(sample(at), sample(at + words)),
                                    Vec::interleave_low8(prediction, Vec::zero()));
        const auto high = Vec::add16(Vec::pack_signed32(sample(at + 2 * words), sample(at + 3 * words)),
                                     Vec::interleave_high8(prediction, Vec::zero()));
        Vec::store_aligned(&samples[at], Vec::pack_unsigned16(low, high));
    }
    Vec::finish();
}

// The first pass makes the DC coefficient one value down the first column, and the second spreads that over the
// block: every sample is that value x c4, rounded, with the corner's term.
template <class Vec>
void add_inverse_dc(int dc, int corner, Block<uint8_t>& samples) {
    const int first_pass =
        (c4 * dc + (1 << (cosine_bits - idct_fraction_bits - 1))) >> (cosine_bits - idct_fraction_bits);
    const auto base = Vec::splat32(c4 * first_pass + (1 << (cosine_bits + idct_fraction_bits - 1)));
    const auto corner_mask = Vec::splat32(-corner);
    const auto sample = [&](int at) {
        const auto term = Vec::bit_and(Vec::load_aligned(&corner_terms[at]), corner_mask);
        return Vec::shift_right_signed32(Vec::add32(base, term), cosine_bits + idct_fraction_bits);
    };
    add_to_prediction<Vec>(sample, samples);
}

// By column v and sample x, the weights of column v and of the last column in x, as a pair for multiply_add16.
alignas(16) constexpr auto column_weights = [] {
    std::array<std::array<int32_t, 8>, 8> weights{};
    for (int v = 0; v < 8; ++v) {
        for (int x = 0; x < 8; ++x)
            weights[v][x] =
                static_cast<int32_t>(static_cast<uint32_t>(inverse_basis[7][x]) << 16 | (inverse_basis[v][x] & 0xFFFF));
    }
    return weights;
}();

// The first pass leaves the coefficient's column and, with the corner, the last column; each is one value a row,
// and the second pass weighs the two of a row together.
template <class Vec>
void add_inverse_single(int position, int value, int corner, Block<uint8_t>& samples) {
    constexpr int first_shift = cosine_bits - idct_fraction_bits, second_shift = cosine_bits + idct_fraction_bits;
    const int row = position / 8, column = position % 8;
    // In the last column the corner is part of the coefficient's own.
    const int corner_beside = column == 7 ? 0 : corner, corner_within = corner - corner_beside;
    const auto& weights = column_weights[column];
    const auto half = Vec::splat32(1 << (second_shift - 1));
    const auto sample = [&](int at) {
        const int y = at / 8;
        const int within =
            (value * inverse_basis[row][y] + corner_within * inverse_basis[7][y] + (1 << (first_shift - 1))) >>
            first_shift;
        const auto pair = Vec::splat32(
            static_cast<int32_t>(static_cast<uint32_t>(corner_beside * corner_column[y]) << 16 | (within & 0xFFFF)));
        const auto sum = Vec::multiply_add16(pair, Vec::load_aligned(&weights[at % 8]));
        return Vec::shift_right_signed32(Vec::add32(sum, half), second_shift);
    };
    add_to_prediction<Vec>(sample, samples);
}

template <class Vec>
uint64_t squares_above(const Block<int16_t>& coefficients, const StepTable& step, int least, int& squares) {
    const auto floor = Vec::splat16(least);
    auto sums = Vec::zero();
    const auto counts = [&](int at) {
        const auto value = Vec::load_aligned(&coefficients[at]);
        const auto above =
            Vec::greater_signed16(Vec::abs16(value), Vec::max_signed16(Vec::load_aligned(&step.dead_zone[at]), floor));
        const auto kept = Vec::bit_and(value, above);
        sums = Vec::add32(sums, Vec::multiply_add16(kept, kept));
        return above;
    };
    uint64_t mask = 0;
    for (int at = 0; at < 64; at += Vec::bytes) {
        const auto low = counts(at);
        mask |= static_cast<uint64_t>(Vec::sign_mask16(low, counts(at + Vec::bytes / 2))) << at;
    }
    squares = Vec::sum32(sums);
    Vec::finish();
    return mask;
}

template <class Vec>
uint64_t quantise(const Block<int16_t>& coefficients, const StepTable& step, Block<int16_t>& magnitudes) {
    const auto stands = [&](int at) {
        const auto value = Vec::load_aligned(&coefficients[at]);
        const auto size = Vec::abs16(value);
        const auto magnitude = Vec::multiply_high_unsigned16(Vec::add16(size, Vec::load_aligned(&step.rounding[at])),
                                                             Vec::load_aligned(&step.multiplier[at]));
        Vec::store_aligned(&magnitudes[at], Vec::max_signed16(magnitude, Vec::splat16(1)));
        return Vec::greater_signed16(size, Vec::load_aligned(&step.dead_zone[at]));
    };
    uint64_t standing = 0;
    for (int at = 0; at < 64; at += Vec::bytes) {
        standing |= static_cast<uint64_t>(Vec::sign_mask16(stands(at), stands(at + Vec::bytes / 2))) << at;
    }
    Vec::finish();
    return standing;
}

// With `summed`, for a search that keeps every level that stands: no columns, the gains only as their sum, and no DC
// coefficient of an intra block. With `reconstructs` too, what the levels reconstruct to, from the products that the
// gains take.
template <class Vec, bool summed, bool reconstructs = false>
uint64_t weigh_levels(const Block<int16_t>& coefficients, const StepTable& step, const Block<int16_t>& indexes,
                      QuantisedBlock& quantised, int* gain_sum, Block<int16_t>* reconstruction) {
    constexpr int lanes = Vec::bytes / 2;
    const auto zero = Vec::zero(), one = Vec::splat16(1), most = Vec::splat16(max_level);
    const auto most_below_zero = Vec::splat16(max_level + 1);  // of a reconstruction's magnitude
    const auto escape_column = Vec::splat16(CoefficientTable::column(max_level));
    const auto half_step = Vec::splat16(!step.intra), whole_eighths = Vec::splat16(-1 << dct_fraction_bits);
    // All lanes but the first, which an intra block's DC coefficient takes.
    const auto after_dc = Vec::greater_signed16(Vec::load(lane_numbers), Vec::splat16(step.intra ? 0 : -1));
    auto gains = zero;
    uint64_t standing = 0;
    for (int at = 0; at < 64; at += 2 * lanes) {
        typename Vec::Reg values[2], sizes[2], quotients[2], stands[2];
        for (int half = 0; half < 2; ++half) {
            const int from = at + half * lanes;
            const auto value = values[half] = Vec::load_aligned(&coefficients[from]);
            const auto size = sizes[half] = Vec::abs16(value);
            quotients[half] = Vec::multiply_high_unsigned16(Vec::add16(size, Vec::load_aligned(&step.rounding[from])),
                                                            Vec::load_aligned(&step.multiplier[from]));
            stands[half] = Vec::greater_signed16(size, Vec::load_aligned(&step.dead_zone[from]));
        }
        if (summed && at == 0) stands[0] = Vec::bit_and(stands[0], after_dc);
        const uint64_t group = Vec::sign_mask16(stands[0], stands[1]);
        // The high frequencies of most blocks have nothing standing.
        if (group == 0) {
            if (reconstructs) {
                Vec::store_aligned(&(*reconstruction)[at], zero);
                Vec::store_aligned(&(*reconstruction)[at + lanes], zero);
            }
            continue;
        }
        standing |= group << at;

        // A level's gain is size x (2 |coefficient| - size), with size its reconstruction; that is size^2 -
        // error^2, with error = size - reconstruction. Both fit in 16 bits: for a coefficient of the forward DCT
        // the reconstruction stays below 2^15 at every step, and (2 x magnitude + 1) x step below 2^17.
        for (int half = 0; half < 2; ++half) {
            const int from = at + half * lanes;
            const auto magnitude = Vec::min_signed16(Vec::max_signed16(quotients[half], one), most);
            // A coefficient of 0 doesn't stand.
            const auto level = Vec::with_sign16(magnitude, values[half]);
            if (!summed) Vec::store_aligned(&quantised.columns[from], Vec::min_signed16(magnitude, escape_column));
            const auto index = Vec::load_aligned(&indexes[from]);
            Vec::store_pairs(&quantised.levels[from], Vec::interleave_low16(index, level),
                             Vec::interleave_high16(index, level));

            const auto halves = Vec::add16(Vec::add16(magnitude, magnitude), half_step);
            const auto steps = Vec::load_aligned(&step.step[from]);
            // halves x steps / 32, in eighths
            const auto high = Vec::multiply_high_unsigned16(halves, steps), low = Vec::multiply_low16(halves, steps);
            const auto reconstructed =
                Vec::bit_or(Vec::shift_left16(high, 16 - 5 + dct_fraction_bits),
                            Vec::bit_and(Vec::shift_right16(low, 5 - dct_fraction_bits), whole_eighths));
            const auto error = Vec::sub16(sizes[half], reconstructed);
            if (summed) {
                if (reconstructs) {
                    // As dequantise saturates it: at most 2047, or 2048 below zero.
                    const auto whole =
                        Vec::min_signed16(Vec::shift_right16(reconstructed, dct_fraction_bits), most_below_zero);
                    Vec::store_aligned(
                        &(*reconstruction)[from],
                        Vec::bit_and(Vec::min_signed16(Vec::with_sign16(whole, values[half]), most), stands[half]));
                }
                // Of the levels that stand only. No pair of squares comes to 2^31, and the sums wrap as an int's do.
                const auto kept_size = Vec::bit_and(sizes[half], stands[half]);
                const auto kept_error = Vec::bit_and(error, stands[half]);
                gains = Vec::add32(gains, Vec::sub32(Vec::multiply_add16(kept_size, kept_size),
                                                     Vec::multiply_add16(kept_error, kept_error)));
                continue;
            }
            const auto negated = Vec::sub16(zero, error);
            Vec::store_pairs(&quantised.gains[from],
                             Vec::multiply_add16(Vec::interleave_low16(sizes[half], error),
                                                 Vec::interleave_low16(sizes[half], negated)),
                             Vec::multiply_add16(Vec::interleave_high16(sizes[half], error),
                                                 Vec::interleave_high16(sizes[half], negated)));
        }
    }
    if (summed) *gain_sum = Vec::sum32(gains);
    Vec::finish();
    return standing;
}

template <class Vec>
uint64_t weigh(const Block<int16_t>& coefficients, const StepTable& step, const Block<int16_t>& indexes,
               QuantisedBlock& quantised) {
    return weigh_levels<Vec, false>(coefficients, step, indexes, quantised, nullptr, nullptr);
}

template <class Vec>
uint64_t weigh_all(const Block<int16_t>& coefficients, const StepTable& step, const Block<int16_t>& indexes,
                   QuantisedBlock& quantised, int& gain, Block<int16_t>* reconstruction) {
    if (reconstruction)
        return weigh_levels<Vec, true, true>(coefficients, step, indexes, quantised, &gain, reconstruction);
    return weigh_levels<Vec, true>(coefficients, step, indexes, quantised, &gain, nullptr);
}

// (2 |level| + 1 if not intra) x step / 32, at most 2047 or, below zero, 2048. The product fits in 32 bits: its high
// half is not 0 only where the magnitude saturates, and its low half shifted gives the rest.
template <class Vec>
void dequantise(const Block<int16_t>& levels, const StepTable& step, int intra_dc, Block<int16_t>& coefficients) {
    const auto zero = Vec::zero(), most = Vec::splat16(max_level), saturated = Vec::splat16(max_level + 1);
    const auto half_step = Vec::splat16(step.intra ? 0 : -1);
    auto sum = zero;
    for (int at = 0; at < 64; at += Vec::bytes / 2) {
        const auto level = Vec::load_aligned(&levels[at]);
        const auto sign = Vec::greater_signed16(zero, level);
        const auto magnitude = Vec::abs16(level);
        const auto halves = Vec::sub16(Vec::add16(magnitude, magnitude),
                                       Vec::bit_and(Vec::greater_signed16(magnitude, zero), half_step));
        const auto steps = Vec::load_aligned(&step.raster_step[at]);
        const auto high = Vec::multiply_high_unsigned16(halves, steps), low = Vec::multiply_low16(halves, steps);
        const auto size = Vec::min_signed16(
            Vec::bit_or(Vec::shift_right16(low, 5), Vec::bit_and(Vec::greater_signed16(high, zero), saturated)),
            Vec::sub16(most, sign));
        const auto coefficient = Vec::with_sign16(size, level);
        Vec::store_aligned(&coefficients[at], coefficient);
        sum = Vec::add16(sum, coefficient);
    }
    // Only the sum's lowest bit counts, which the 16-bit lanes keep.
    int total = Vec::sum32(Vec::multiply_add16(sum, Vec::splat16(1)));
    Vec::finish();
    if (step.intra) {
        coefficients[0] = static_cast<int16_t>(intra_dc);
        total += intra_dc;
    }
    coefficients[63] ^= ~total & 1;
}

template <class Vec>
constexpr TransformKernels members = {forward_dct<Vec>,
                                      forward_dct_each<forward_dct<Vec>>,
                                      quantise<Vec>,
                                      weigh<Vec>,
                                      weigh_all<Vec>,
                                      add_inverse_dct<Vec>,
                                      add_inverse_each<add_inverse_dct<Vec>>,
                                      add_inverse_dc<Vec>,
                                      add_inverse_single<Vec>,
                                      dequantise<Vec>,
                                      add_inverse_weighed<Vec>,
                                      add_inverse_weighed_each<add_inverse_weighed<Vec>>,
                                      squares_above<Vec>};

// SSSE3 weighs and dequantises the levels with their signs in one instruction each, and scales the forward DCT's first
// sums in one.
constexpr TransformKernels ssse3_members = {for_ssse3<forward_dct<Ssse3>>,
                                            forward_dct_each<for_ssse3<forward_dct<Ssse3>>>,
                                            quantise<Sse2>,
                                            for_ssse3<weigh<Ssse3>>,
                                            for_ssse3<weigh_all<Ssse3>>,
                                            add_inverse_dct<Sse2>,
                                            add_inverse_each<add_inverse_dct<Sse2>>,
                                            add_inverse_dc<Sse2>,
                                            add_inverse_single<Sse2>,
                                            for_ssse3<dequantise<Ssse3>>,
                                            add_inverse_weighed<Sse2>,
                                            add_inverse_weighed_each<add_inverse_weighed<Sse2>>,
                                            squares_above<Sse2>};

// The same compiled for AVX2, whose three-operand forms spare the copies that SSE makes of a register it overwrites.
// The kernels that go through one block in order, lane by lane, take sixteen coefficients to a register.
constexpr TransformKernels avx2_members = {
    for_avx2<forward_dct<Ssse3>>,      for_avx2<forward_dct_halves>,        for_avx2<quantise<Sse2>>,
    for_avx2<weigh<Avx2Whole>>,        for_avx2<weigh_all<Avx2Whole>>,      for_avx2<add_inverse_dct<Sse2>>,
    for_avx2<add_inverse_dct_halves>,  for_avx2<add_inverse_dc<Sse2>>,      for_avx2<add_inverse_single<Sse2>>,
    for_avx2<dequantise<Avx2Whole>>,   for_avx2<add_inverse_weighed<Sse2>>, for_avx2<add_inverse_weighed_halves>,
    for_avx2<squares_above<Avx2Whole>>};

constexpr std::array levels = {members<Mmx>, members<Sse2>, members<Sse2>, ssse3_members, avx2_members};

}  // namespace

const TransformKernels& transform_kernels(SimdLevel level) { return for_level(levels, level); }

}  // namespace movra
