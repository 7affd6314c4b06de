#include "encoder/input/lossless_groups.h"

#include <array>
#include <bit>

// Classes alternate at random in real pictures, so both directions work without a branch: on all four values at once,
// as the 16-bit lanes of one word, with the first value in the lowest lane.

namespace movra {
namespace {

using Lanes = uint64_t;

constexpr size_t group_size = 4;

constexpr Lanes lanes_of(int first, int second, int third, int fourth) {
    const auto lane = [](int value) { return Lanes{static_cast<uint16_t>(value)}; };
    return lane(first) | lane(second) << 16 | lane(third) << 32 | lane(fourth) << 48;
}

constexpr Lanes ones = lanes_of(1, 1, 1, 1);

// For small values, whose products carry into no other lane.
constexpr uint64_t weighted_sum(Lanes values, int first, int second, int third, int fourth) {
    return values * lanes_of(fourth, third, second, first) >> 48;
}

// Negates the lanes in which `negative` is 1. None of them is 0.
constexpr Lanes negated(Lanes values, Lanes negative) { return (values ^ negative * 0xFFFF) + negative; }

constexpr uint64_t low_bits(int count) { return (uint64_t{1} << count) - 1; }

struct GroupClass {
    constexpr GroupClass(uint64_t prefix_code, int prefix_bits, int payload_bits, int width)
        : length(prefix_bits + payload_bits),
          magnitude_bits(width),
          prefix(prefix_code << payload_bits),
          plain_mask(width > 1 ? low_bits(payload_bits) : 0),
          ternary_mask(width == 1 ? low_bits(payload_bits) : 0) {}

    int length;
    int magnitude_bits;
    uint64_t prefix;        // in its place in the code
    uint64_t plain_mask;    // the payload's bits if it is signs and magnitudes, else none
    uint64_t ternary_mask;  // the payload's bits if it is a ternary number, else none
};

// Prefix, its bits, bits of the payload, bits of a magnitude.
constexpr GroupClass group_classes[] = {{1, 1, 0, 0},  {1, 2, 7, 1},  {1, 3, 12, 2}, {1, 4, 16, 3},
                                        {1, 5, 20, 4}, {1, 6, 24, 5}, {1, 7, 28, 6}, {0, 7, 36, 8}};
constexpr int last_class = std::size(group_classes) - 1;
constexpr int longest_prefix = 7;

template <class Entry, size_t size>
constexpr std::array<Entry, size> tabulated(auto entry_of) {
    std::array<Entry, size> table = {};
    for (unsigned i = 0; i < size; ++i) table[i] = static_cast<Entry>(entry_of(i));
    return table;
}

// By the four magnitudes ORed together.
constexpr auto class_of_magnitudes =
    tabulated<uint8_t, 256>([](unsigned bits) { return std::min<int>(std::bit_width(bits), last_class); });

// By the first bits of a code.
constexpr auto class_of_prefix =
    tabulated<uint8_t, 1 << longest_prefix>([](unsigned bits) { return last_class - std::bit_width(bits); });

constexpr auto lanes_of_signs =
    tabulated<Lanes, 16>([](int bits) { return lanes_of(bits >> 3, bits >> 2 & 1, bits >> 1 & 1, bits & 1); });

// By the ternary payload: the first value in two bits, the other three as a number of base 3 in five.
constexpr auto ternary_digit_table = tabulated<Lanes, 128>([](int payload) {
    const int first = payload / 32 - 1, rest = payload % 32;
    return rest < 27 ? lanes_of(first, rest / 9 - 1, rest / 3 % 3 - 1, rest % 3 - 1) : lanes_of(first, 0, 0, 0);
});

// Four magnitudes of `width` bits side by side, the first at the top.
constexpr uint64_t packed(Lanes magnitudes, int width) {
    constexpr Lanes even = lanes_of(-1, 0, -1, 0);
    const uint64_t pairs = (magnitudes & even) << width | (magnitudes >> 16 & even);
    return (pairs & low_bits(32)) << 2 * width | pairs >> 32;
}

constexpr Lanes unpacked(uint64_t fields, int width) {
    const uint64_t pairs = (fields >> 2 * width & low_bits(32)) | fields << 32;
    const Lanes even = lanes_of(1, 0, 1, 0) * low_bits(width);
    return (pairs >> width & even) | (pairs & even) << 16;
}

void encode_group(Lanes values, BitWriter& bits) {
    const Lanes negative = values >> 15 & ones;
    const Lanes magnitudes = negated(values, negative);
    const Lanes folded = magnitudes | magnitudes >> 32;
    const GroupClass& group = group_classes[class_of_magnitudes[(folded | folded >> 16) & 0xFF]];
    const int width = group.magnitude_bits;
    const uint64_t plain = weighted_sum(negative, 8, 4, 2, 1) << 4 * width | packed(magnitudes, width);
    const uint64_t ternary = weighted_sum(ones + magnitudes - 2 * negative, 32, 9, 3, 1);
    bits.put_long_bits(group.prefix | (plain & group.plain_mask) | (ternary & group.ternary_mask), group.length);
}

Lanes decode_group(uint64_t code, const GroupClass& group) {
    const uint64_t plain = code & group.plain_mask;
    const int width = group.magnitude_bits;
    const Lanes values = negated(unpacked(plain, width), lanes_of_signs[plain >> 4 * width]);
    return values | (ternary_digit_table[code & group.ternary_mask] & -uint64_t{group.ternary_mask != 0});
}

const GroupClass& class_at_top_of(uint64_t word) {
    return group_classes[class_of_prefix[word >> (64 - longest_prefix)]];
}

}  // namespace

void lls_encode_groups(std::span<const int16_t> differences, BitWriter& bits) {
    for (size_t at = 0; at < differences.size(); at += group_size) {
        Lanes values;
        std::memcpy(&values, &differences[at], sizeof values);
        encode_group(values, bits);
    }
}

void lls_decode_groups(RecordReader& bits, std::span<int16_t> differences) {
    const GroupClass* group = &class_at_top_of(bits.peek_word());
    for (size_t at = 0; at < differences.size(); at += group_size) {
        const uint64_t word = bits.peek_word();
        const Lanes values = decode_group(word >> (64 - group->length), *group);
        std::memcpy(&differences[at], &values, sizeof values);
        bits.skipbits(group->length);
        // The next prefix is still in this word, so its look-up need not wait for the next one.
        group = &class_at_top_of(word << group->length);
    }
}

}  // namespace movra
