#include "encoder/input/lossless_groups.h"

#include <algorithm>
#include <array>
#include <bit>

// Classes alternate at random in real pictures, so neither direction branches on them. Only the bits of the codes have
// to be moved one group at a time. The arithmetic runs over a batch of groups, in 16 bits and with masks in place of
// conditions, so that the compiler vectorises it.

namespace movra {
namespace {

constexpr int group_size = 4;
constexpr int batch_groups = 256;
using Batch = std::array<uint16_t, batch_groups>;

constexpr int longest_prefix = 7;
constexpr int sign_bits = 4;
constexpr int ternary_bits = 7;  // the first value in two bits, the other three as a number of base 3 in five

struct alignas(8) GroupClass {
    uint8_t prefix_bits = 0;  // zeros and then a one; the last class has only the zeros
    uint8_t magnitude_bits = 0;
    uint8_t length = 0;
    uint8_t pair_bits = 2 * magnitude_bits;
    uint16_t scale = 1 << magnitude_bits;  // a product with it stands for a shift, which SSE2 can't vary by lane
};

constexpr GroupClass group_classes[] = {{1, 0, 1},  {2, 1, 9},  {3, 2, 15}, {4, 3, 20},
                                        {5, 4, 25}, {6, 5, 30}, {7, 6, 35}, {7, 8, 43}};
constexpr int last_class = std::size(group_classes) - 1;

template <size_t size>
constexpr std::array<GroupClass, size> classes_by(auto class_of) {
    std::array<GroupClass, size> table;
    for (unsigned bits = 0; bits < size; ++bits) table[bits] = group_classes[class_of(bits)];
    return table;
}

// By the four magnitudes ORed together, and by the first bits of a code.
constexpr auto class_of_magnitudes =
    classes_by<256>([](unsigned bits) { return std::min<int>(std::bit_width(bits), last_class); });
constexpr auto class_of_prefix =
    classes_by<1 << longest_prefix>([](unsigned bits) { return last_class - std::bit_width(bits); });

constexpr int16_t mask(bool condition) { return condition ? -1 : 0; }
constexpr int16_t magnitude(int16_t value) { return std::max<int16_t>(value, -value); }
constexpr bool in_last_class(int16_t magnitudes) { return magnitudes >= group_classes[last_class - 1].scale; }

// That of class_of_magnitudes, without a look-up.
constexpr int16_t scale_of(int16_t magnitudes) {
    magnitudes |= magnitudes >> 1;
    magnitudes |= magnitudes >> 2;
    magnitudes |= magnitudes >> 4;
    return in_last_class(magnitudes) ? group_classes[last_class].scale : magnitudes + 1;
}

void encode_batch(const int16_t* values, int groups, BitWriter& bits) {
    // A code is a head of prefix and signs, and two pairs of magnitudes. A short one lies whole in the second pair.
    Batch magnitudes, heads, first_pairs, second_pairs;
    for (int i = 0; i < groups; ++i, values += group_size) {
        const int16_t x1 = values[0], x2 = values[1], x3 = values[2], x4 = values[3];
        const int16_t m1 = magnitude(x1), m2 = magnitude(x2), m3 = magnitude(x3), m4 = magnitude(x4);
        const int16_t all = m1 | m2 | m3 | m4, scale = scale_of(all);
        const int16_t signs = (x1 >> 15 & 8) | (x2 >> 15 & 4) | (x3 >> 15 & 2) | (x4 >> 15 & 1);
        const int16_t ternary = (1 << ternary_bits) + 32 * (x1 + 1) + 9 * (x2 + 1) + 3 * (x3 + 1) + (x4 + 1);
        const int16_t is_long = mask(all > 1), short_code = all == 0 ? 1 : ternary;
        magnitudes[i] = all;
        heads[i] = ((in_last_class(all) ? 0 : 1 << sign_bits) | signs) & is_long;
        first_pairs[i] = (m1 * scale + m2) & is_long;
        second_pairs[i] = ((m3 * scale + m4) & is_long) | (short_code & ~is_long);
    }
    for (int i = 0; i < groups; ++i) {
        const GroupClass& group = class_of_magnitudes[magnitudes[i]];
        const uint64_t front = uint64_t{heads[i]} << group.pair_bits | first_pairs[i];
        bits.put_long_bits(front << group.pair_bits | second_pairs[i], group.length);
    }
}

// The magnitude at the top of `field`, negated when the top bit of `sign` is set.
constexpr int16_t signed_value(uint16_t field, uint16_t scale, int16_t sign) {
    const uint16_t value = uint32_t{field} * scale >> 16;
    return (value ^ sign >> 15) - (sign >> 15);
}

void decode_batch(RecordReader& bits, int groups, int16_t* values) {
    // The 16 bits from the start of the payload on, and from that of each pair of magnitudes.
    Batch scales, payloads, first_pairs, second_pairs;
    size_t prefix = bits.peekbits(longest_prefix);
    for (int i = 0; i < groups; ++i) {
        const GroupClass& group = class_of_prefix[prefix];
        const uint64_t word = bits.peek_word(), payload = word << group.prefix_bits;
        scales[i] = group.scale;
        payloads[i] = payload >> 48;
        first_pairs[i] = payload >> (48 - sign_bits);
        second_pairs[i] = payload << group.pair_bits >> (48 - sign_bits);
        bits.skipbits(group.length);
        // The next prefix is still in this word, so its look-up need not wait for the next one.
        prefix = word << group.length >> (64 - longest_prefix);
    }
    for (int i = 0; i < groups; ++i, values += group_size) {
        const uint16_t scale = scales[i], payload = payloads[i];
        const int16_t is_long = mask(scale > 2), is_ternary = mask(scale == 2);
        const auto value = [&](int index, uint16_t field, int16_t digit) -> int16_t {
            return (signed_value(field, scale, payload << index) & is_long) | ((digit - 1) & is_ternary);
        };
        const uint16_t digits = payload >> (16 - ternary_bits) & 31, thirds = digits / 3, ninths = digits / 9;
        values[0] = value(0, first_pairs[i], payload >> 14);
        values[1] = value(1, first_pairs[i] * scale, ninths);
        values[2] = value(2, second_pairs[i], thirds - 3 * ninths);
        values[3] = value(3, second_pairs[i] * scale, digits - 3 * thirds);
    }
}

template <class Value>
void in_batches(std::span<Value> values, auto code) {
    for (size_t at = 0; at < values.size(); at += group_size * batch_groups)
        code(&values[at], std::min<int>(batch_groups, (values.size() - at) / group_size));
}

}  // namespace

void lls_encode_groups(std::span<const int16_t> differences, BitWriter& bits) {
    in_batches(differences, [&](const int16_t* values, int groups) { encode_batch(values, groups, bits); });
}

void lls_decode_groups(RecordReader& bits, std::span<int16_t> differences) {
    in_batches(differences, [&](int16_t* values, int groups) { decode_batch(bits, groups, values); });
}

}  // namespace movra
