#include "encoder/coding/greedy_walk.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "encoder/coding/scans.h"

namespace movra {
namespace {

// For the bits set in each byte value, from the lowest, 64 x place, one to each 16 bits of the pair of words.
struct ByteAfters {
    uint64_t words[2];
};
constexpr auto byte_afters = [] {
    std::array<ByteAfters, 256> afters{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0, count = 0; bit < 8; ++bit) {
            if (!(byte >> bit & 1)) continue;
            afters[byte].words[count / 4] |= uint64_t(64 * bit) << 16 * (count % 4);
            ++count;
        }
    }
    return afters;
}();
constexpr auto byte_counts = [] {
    std::array<uint8_t, 256> counts{};
    for (int byte = 0; byte < 256; ++byte) counts[byte] = static_cast<uint8_t>(std::popcount(unsigned(byte)));
    return counts;
}();

// The lengths of a coefficient table's codes at their places, as CoefficientTable::bits_at() gives them, with a scan's
// coefficient of each index in the forward DCT's layout at 64 x the index + 63: a column that no level reaches. The
// walk finds a candidate's coefficient from its place, through the register that it looks the lengths up by.
constexpr int coefficient_column = 63;
static_assert(CoefficientTable::column(2047) < coefficient_column);

constexpr WalkTable laid_out(const CoefficientTable& table, const Scan& scan) {
    WalkTable walk{};
    for (int run = 0; run <= 64; ++run) {
        for (int column = 0; column < 64; ++column) walk.bytes[run * 64 + column] = table.bits(run, column);
    }
    for (int index = 0; index < 64; ++index) walk.bytes[index * 64 + coefficient_column] = scan.coefficient_of[index];
    return walk;
}
// Drops a candidate whose bits cost more than the error that it removes. From the last coefficient to the first, so
// that each knows what follows it.
Cost walk_back(const BlockRules& rules, const WeighedBlock& weighed, CodedBlock& block) {
    // A coefficient's place in the table of lengths is its index x 64 + column. The run from one coefficient to the
    // next is the difference of their indexes less one, so the next one's place less 64 x (this index + 1) is that
    // of its code after this one. The walk counts every place 64 lower, so that the place after a candidate is 64 x
    // its index. Places are unsigned, so that they index the table as they are; their differences wrap back.
    const uint8_t* const table = rules.walk;
    const QuantisedBlock& quantised = weighed.quantised;
    const int lambda = rules.lambda;

    // 64 x index of each candidate, behind that of the place before the first run, in scan order; that one is -64
    // where the first run counts from the DC coefficient. Found first, they leave the walk back one chain: the
    // choices, through the next kept coefficient. They are listed a byte of the mask at a time, written whole with
    // 512 x the byte's number added to each, so there is room for 8 past the last.
    int16_t afters[1 + 64 + 8];
    const unsigned start = 64 * (rules.intra - 1);
    afters[0] = static_cast<int16_t>(start);
    int count = 0;
    const auto list_byte = [&](int byte) {
        const unsigned set = weighed.standing >> 8 * byte & 0xFF;
        const uint64_t base = byte * 0x0200'0200'0200'0200;
        const uint64_t words[2] = {byte_afters[set].words[0] + base, byte_afters[set].words[1] + base};
        std::memcpy(afters + 1 + count, words, sizeof words);
        count += byte_counts[set];
    };
    // Sparse blocks have nothing standing in the second half of the scan.
    for (int byte = 0; byte < 4; ++byte) list_byte(byte);
    if (weighed.standing >> 32) {
        for (int byte = 4; byte < 8; ++byte) list_byte(byte);
    }

    int bits = 0, gain = 0;
    CodedBlock::Coefficient* first = std::end(block.storage);
    // Places fall from each candidate to the one before, so the walk ends at the place before the first run: the
    // count of candidates doesn't take a register through it.
    const int16_t* at = afters + count;
    unsigned after = *at, next_place = 64 * 64 - 64;
    // The bits of the next kept coefficient's code after the candidate: each step has looked them up already, as its
    // own code's where it keeps its candidate, else as the next one's after the candidate before.
    int next_bits = table[next_place - after];
    while (after != start) {
        const unsigned from = *--at;
        // Widened before the column is added, which the load then adds itself.
        const unsigned position = table[size_t{after} + coefficient_column];
        const int choice_gain = quantised.gains[position];
        const unsigned place = after - 64 + quantised.columns[position];
        const int own_bits = table[place - from], skipped_bits = table[next_place - from];
        // From the kernel's word, which spares putting the coefficient together on the stack.
        first[-1] = std::bit_cast<CodedBlock::Coefficient>(quantised.levels[position]);
        after = from;
        // One branch, on the choice itself: few candidates are dropped, so it is seldom guessed wrong, and on either
        // guess the next place and bits are at hand without waiting for the lengths.
        const int extra_bits = own_bits + next_bits - skipped_bits;
        if (lambda * extra_bits > choice_gain) {
            next_bits = skipped_bits;
            continue;
        }
        --first;
        bits += next_bits;
        gain += choice_gain;
        next_place = place;
        next_bits = own_bits;
    }
    block.first = static_cast<int>(first - block.storage);
    block.bits = bits + next_bits;
    return Cost{lambda} * block.bits - gain;
}

}  // namespace

constexpr WalkTable walk_tables[2][2] = {
    {laid_out(coefficient_table_zero, zigzag_scan), laid_out(coefficient_table_zero, alternate_scan)},
    {laid_out(coefficient_table_one, zigzag_scan), laid_out(coefficient_table_one, alternate_scan)}};

Cost greedy_levels(const BlockRules& rules, const WeighedBlock& weighed, CodedBlock& block) {
    return walk_back(rules, weighed, block) + rules.lambda * rules.table.end_of_block.length;
}

}  // namespace movra
