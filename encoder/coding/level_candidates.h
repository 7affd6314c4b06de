// The coefficients that the quantiser left standing in a weighed block, as the level searches take them.
#pragma once

#include <bit>
#include <cstring>

#include "encoder/coding/block_coder.h"

namespace movra {

inline int reconstructed(bool intra, int magnitude, int step) { return (2 * magnitude + !intra) * step >> 5; }

// A level alone, read from the high half of the kernel's word: one load, where taking it from the word takes three.
inline int16_t high_half(const int32_t& word) {
    static_assert(std::endian::native == std::endian::little);
    int16_t half;
    std::memcpy(&half, reinterpret_cast<const char*>(&word) + 2, sizeof half);
    return half;
}

// The trellis drops paths that a later one beats, and weighing counts what a level costs at the least, on this.
constexpr bool longer_runs_never_shorter(const CoefficientTable& table) {
    for (int column = 0; column < 64; ++column) {
        for (int run = 0; run < 64; ++run) {
            if (table.bits(run + 1, column) < table.bits(run, column)) return false;
        }
    }
    return true;
}
static_assert(longer_runs_never_shorter(coefficient_table_zero) && longer_runs_never_shorter(coefficient_table_one));

// One level that a coefficient might get.
struct Choice {
    CodedBlock::Coefficient coefficient;
    int column;  // of the coefficient table
    int gain;    // the error that it removes
};

// The coefficients that the quantiser left standing.
class Candidates {
public:
    // Of a weighed block. Only with its coefficients may lowered_choice() be called.
    Candidates(const BlockRules& rules, const WeighedBlock& weighed, const Block<int16_t>* coefficients = nullptr)
        : standing(weighed.standing), rules_(rules), weighed_(weighed), coefficients_(coefficients) {}

    // The quantiser's level, as the kernel weighed it. The index goes below the level, where a coefficient has it.
    // Indexes are unsigned: one worked out from a place then indexes a table without being widened first.
    Choice choice(unsigned index) const {
        const int position = weighed_.coefficient_of[index];
        return {std::bit_cast<CodedBlock::Coefficient>(stored(index)), weighed_.quantised.columns[position],
                weighed_.quantised.gains[position]};
    }

    // Its coefficient as a word: the level above the index, as the kernel put them together. A coefficient stored
    // from the word is not first put together on the stack, as one taken from a choice is.
    uint32_t stored(unsigned index) const {
        static_assert(std::endian::native == std::endian::little);
        return weighed_.quantised.levels[weighed_.coefficient_of[index]];
    }

    // The level one below the quantiser's, which must be above 1, weighed here.
    Choice lowered_choice(const Choice& quantised) const {
        // From the word of the kernel's level and the index.
        const int word = std::bit_cast<int>(quantised.coefficient), index = word & 0xFFFF, level = word >> 16;
        const int position = weighed_.coefficient_of[index], value = (*coefficients_)[position];
        const int sign = level >> 31, magnitude = ((level ^ sign) - sign) - 1;
        const int size = reconstructed(rules_.intra, magnitude, rules_.steps.step[position]) << dct_fraction_bits;
        Choice lowered = {{static_cast<int16_t>(index), static_cast<int16_t>((magnitude ^ sign) - sign)},
                          CoefficientTable::column(magnitude),
                          size * (2 * ((value ^ sign) - sign) - size)};
        if (index == 0) count_saved_bit(lowered);
        return lowered;
    }

    // A block's very first coefficient has a shorter code for magnitude 1.
    void count_saved_bit(Choice& first) const { first.gain += first.column == 1 ? rules_.lambda : 0; }

    // The index from which the first run counts.
    int before_first() const { return rules_.intra - 1; }

    uint64_t standing;  // by index in the scan

private:
    const BlockRules& rules_;
    const WeighedBlock& weighed_;
    const Block<int16_t>* coefficients_;
};

}  // namespace movra
