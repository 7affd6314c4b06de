#include "encoder/coding/greedy_walk.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "encoder/coding/scans.h"

namespace movra {
namespace {

// A candidate's room: 64 x the count of indexes from it to the end of the scan. A coefficient's place in the table
// of lengths is 64 x its run + its column, so that of its code after a candidate is the candidate's room less 64, plus
// the coefficient's reach: its column less its room. The walk takes candidates by their rooms, and kept coefficients
// by their reaches.
constexpr int room_of(int index) { return 64 * (64 - index); }

// For the bits set in each byte value, from the lowest, the room of the bit's index, one to each 16 bits of the pair
// of words; the room of index 0 in the rest, so that taking 512 x a byte's number from the words borrows from no lane.
struct ByteRooms {
    uint64_t words[2];
};
constexpr auto byte_rooms = [] {
    std::array<ByteRooms, 256> rooms{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int lane = 0, bit = 0; lane < 8; ++lane, ++bit) {
            while (bit < 8 && !(byte >> bit & 1)) ++bit;
            rooms[byte].words[lane / 4] |= uint64_t(room_of(bit < 8 ? bit : 0)) << 16 * (lane % 4);
        }
    }
    return rooms;
}();
constexpr auto byte_counts = [] {
    std::array<uint8_t, 256> counts{};
    for (int byte = 0; byte < 256; ++byte) counts[byte] = static_cast<uint8_t>(std::popcount(unsigned(byte)));
    return counts;
}();

// The lengths of a coefficient table's codes at their places, as CoefficientTable::bits_at() gives them, with a scan's
// coefficient of each index in the forward DCT's layout at the index's room + 63: a column that no level reaches. The
// walk finds a candidate's coefficient from its room, which it looks the lengths up by.
constexpr int coefficient_column = 63;
static_assert(CoefficientTable::column(2047) < coefficient_column);

constexpr WalkTable laid_out(const CoefficientTable& table, const Scan& scan) {
    WalkTable walk{};
    for (int run = 0; run <= 64; ++run) {
        for (int column = 0; column < 64; ++column) walk.bytes[run * 64 + column] = table.bits(run, column);
    }
    for (int index = 0; index < 64; ++index)
        walk.bytes[room_of(index) + coefficient_column] = scan.coefficient_of[index];
    return walk;
}
// Drops a candidate whose bits cost more than the error that it removes. From the last coefficient to the first, so
// that each knows what follows it.
Cost walk_back(const BlockRules& rules, const WeighedBlock& weighed, CodedBlock& block) {
    const uint8_t* const table = rules.walk;
    const QuantisedBlock& quantised = weighed.quantised;
    const int lambda = rules.lambda;

    // The room of each candidate, behind that of the index before the first run, in scan order: index -1 where the
    // first run counts from the DC coefficient. Found first, they leave the walk back one chain: the choices, through
    // the next kept coefficient. They are listed a byte of the mask at a time, written whole with 512 x the byte's
    // number taken from each, so there is room for 8 past the last.
    int16_t rooms[1 + 64 + 8];
    const ptrdiff_t start = room_of(rules.intra - 1);
    rooms[0] = static_cast<int16_t>(start);
    int count = 0;
    const auto list_byte = [&](int byte) {
        const unsigned set = weighed.standing >> 8 * byte & 0xFF;
        const uint64_t base = byte * 0x0200'0200'0200'0200;
        const uint64_t words[2] = {byte_rooms[set].words[0] - base, byte_rooms[set].words[1] - base};
        std::memcpy(rooms + 1 + count, words, sizeof words);
        count += byte_counts[set];
    };
    // Sparse blocks have nothing standing in the second half of the scan.
    for (int byte = 0; byte < 4; ++byte) list_byte(byte);
    if (weighed.standing >> 32) {
        for (int byte = 4; byte < 8; ++byte) list_byte(byte);
    }

    int bits = 0, gain = 0;
    CodedBlock::Coefficient* first = std::end(block.storage);
    // Rooms grow from each candidate to the one before, so the walk ends at the index before the first run: the
    // count of candidates doesn't take a register through it. In the walk rooms and reaches are as wide as a pointer,
    // which they move.
    const int16_t* at = rooms + count;
    ptrdiff_t room = *at;
    // The next kept coefficient's reach: to begin with, the end of block's, as a code of column 0 past the last index.
    ptrdiff_t next_reach = 0;
    // The bits of its code after the candidate: each step has looked them up already, as its own code's where it keeps
    // its candidate, else as the next one's after the candidate before.
    int next_bits = table[room - 64 + next_reach];
    while (room != start) {
        const ptrdiff_t from = *--at;
        const uint8_t* const lengths = table + (from - 64);  // of the codes after the candidate before, by reach
        const unsigned position = table[room + coefficient_column];
        const int choice_gain = quantised.gains[position];
        const ptrdiff_t reach = ptrdiff_t{quantised.columns[position]} - room;
        const int own_bits = lengths[reach], skipped_bits = lengths[next_reach];
        // From the kernel's word, which spares putting the coefficient together on the stack.
        first[-1] = std::bit_cast<CodedBlock::Coefficient>(quantised.levels[position]);
        room = from;
        // One branch, on the choice itself: few candidates are dropped, so it is seldom guessed wrong, and on either
        // guess the next reach and bits are at hand without waiting for the lengths.
        const int extra_bits = own_bits + next_bits - skipped_bits;
        if (lambda * extra_bits > choice_gain) {
            next_bits = skipped_bits;
            continue;
        }
        --first;
        bits += next_bits;
        gain += choice_gain;
        next_reach = reach;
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
