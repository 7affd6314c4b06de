// The variable-length codes of ISO/IEC 13818-2 annex B, written as the standard prints them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "encoder/base/thread_context.h"

namespace movra {

struct Vlc {
    constexpr Vlc() = default;
    constexpr Vlc(const char* bits) {
        for (; *bits; ++bits) {
            if (*bits == ' ') continue;
            code = code << 1 | (*bits == '1');
            ++length;
        }
    }

    uint16_t code = 0;
    uint8_t length = 0;
};

struct ValueCode {
    uint8_t value;
    Vlc vlc;
};

// Indexed by value; a value without a code has length 0.
template <size_t size>
constexpr std::array<Vlc, size> by_value(std::span<const ValueCode> rows) {
    std::array<Vlc, size> table{};
    for (const ValueCode& row : rows) table[row.value] = row.vlc;
    return table;
}

// clang-format off

// Table B-1, increments 1 to 33.
inline constexpr Vlc macroblock_address_increments[] = {
    "1",             "011",           "010",           "0011",          "0010",          "0001 1",
    "0001 0",        "0000 111",      "0000 110",      "0000 1011",     "0000 1010",     "0000 1001",
    "0000 1000",     "0000 0111",     "0000 0110",     "0000 0101 11",  "0000 0101 10",  "0000 0101 01",
    "0000 0101 00",  "0000 0100 11",  "0000 0100 10",  "0000 0100 011", "0000 0100 010", "0000 0100 001",
    "0000 0100 000", "0000 0011 111", "0000 0011 110", "0000 0011 101", "0000 0011 100", "0000 0011 011",
    "0000 0011 010", "0000 0011 001", "0000 0011 000"};
inline constexpr Vlc macroblock_escape = "0000 0001 000";

// Table B-2.
inline constexpr ValueCode i_macroblock_types[] = {
    {           mb_intra, "1"},
    {mb_quant | mb_intra, "01"}};

// Table B-3.
inline constexpr ValueCode p_macroblock_types[] = {
    {           mb_forward | mb_pattern, "1"},
    {                        mb_pattern, "01"},
    {           mb_forward,              "001"},
    {           mb_intra,                "0001 1"},
    {mb_quant | mb_forward | mb_pattern, "0001 0"},
    {mb_quant |              mb_pattern, "0000 1"},
    {mb_quant | mb_intra,                "0000 01"}};

// Table B-4.
inline constexpr ValueCode b_macroblock_types[] = {
    {           mb_forward | mb_backward,              "10"},
    {           mb_forward | mb_backward | mb_pattern, "11"},
    {                        mb_backward,              "010"},
    {                        mb_backward | mb_pattern, "011"},
    {           mb_forward,                            "0010"},
    {           mb_forward |               mb_pattern, "0011"},
    {           mb_intra,                              "0001 1"},
    {mb_quant | mb_forward | mb_backward | mb_pattern, "0001 0"},
    {mb_quant | mb_forward |               mb_pattern, "0000 11"},
    {mb_quant |              mb_backward | mb_pattern, "0000 10"},
    {mb_quant | mb_intra,                              "0000 01"}};

// Table B-9. Pattern 0 is for 4:2:2 macroblocks that code only their last two blocks.
inline constexpr ValueCode coded_block_patterns[] = {
    {60, "111"},         { 4, "1101"},        { 8, "1100"},        {16, "1011"},
    {32, "1010"},        {12, "1001 1"},      {48, "1001 0"},      {20, "1000 1"},
    {40, "1000 0"},      {28, "0111 1"},      {44, "0111 0"},      {52, "0110 1"},
    {56, "0110 0"},      { 1, "0101 1"},      {61, "0101 0"},      { 2, "0100 1"},
    {62, "0100 0"},      {24, "0011 11"},     {36, "0011 10"},     { 3, "0011 01"},
    {63, "0011 00"},     { 5, "0010 111"},    { 9, "0010 110"},    {17, "0010 101"},
    {33, "0010 100"},    { 6, "0010 011"},    {10, "0010 010"},    {18, "0010 001"},
    {34, "0010 000"},    { 7, "0001 1111"},   {11, "0001 1110"},   {19, "0001 1101"},
    {35, "0001 1100"},   {13, "0001 1011"},   {49, "0001 1010"},   {21, "0001 1001"},
    {41, "0001 1000"},   {14, "0001 0111"},   {50, "0001 0110"},   {22, "0001 0101"},
    {42, "0001 0100"},   {15, "0001 0011"},   {51, "0001 0010"},   {23, "0001 0001"},
    {43, "0001 0000"},   {25, "0000 1111"},   {37, "0000 1110"},   {26, "0000 1101"},
    {38, "0000 1100"},   {29, "0000 1011"},   {45, "0000 1010"},   {53, "0000 1001"},
    {57, "0000 1000"},   {30, "0000 0111"},   {46, "0000 0110"},   {54, "0000 0101"},
    {58, "0000 0100"},   {31, "0000 0011 1"}, {47, "0000 0011 0"}, {55, "0000 0010 1"},
    {59, "0000 0010 0"}, {27, "0000 0001 1"}, {39, "0000 0001 0"}, { 0, "0000 0000 1"}};

// Table B-10 by magnitude, 0 to 16. All but the first are followed by a sign.
inline constexpr Vlc motion_codes[] = {
    "1",            "01",           "001",          "0001",         "0000 11",      "0000 101",
    "0000 100",     "0000 011",     "0000 0101 1",  "0000 0101 0",  "0000 0100 1",  "0000 0100 01",
    "0000 0100 00", "0000 0011 11", "0000 0011 10", "0000 0011 01", "0000 0011 00"};

// Tables B-12 and B-13, sizes 0 to 11.
inline constexpr Vlc dct_dc_size_luminance[] = {
    "100", "00", "01", "101", "110", "1110", "1111 0", "1111 10", "1111 110", "1111 1110", "1111 1111 0", "1111 1111 1"};
inline constexpr Vlc dct_dc_size_chrominance[] = {
    "00", "01", "10", "110", "1110", "1111 0", "1111 10", "1111 110", "1111 1110", "1111 1111 0", "1111 1111 10",
    "1111 1111 11"};

// Tables B-14 and B-15 side by side; where the second is left out it equals the first. A sign follows each code.
struct RunLevelCode {
    int run;
    int level;
    Vlc table_zero;
    Vlc table_one = table_zero;
};

inline constexpr RunLevelCode dct_coefficients[] = {
    { 0,  1, "11",                  "10"},
    { 0,  2, "0100",                "110"},
    { 0,  3, "0010 1",              "0111"},
    { 0,  4, "0000 110",            "1110 0"},
    { 0,  5, "0010 0110",           "1110 1"},
    { 0,  6, "0010 0001",           "0001 01"},
    { 0,  7, "0000 0010 10",        "0001 00"},
    { 0,  8, "0000 0001 1101",      "1111 011"},
    { 0,  9, "0000 0001 1000",      "1111 100"},
    { 0, 10, "0000 0001 0011",      "0010 0011"},
    { 0, 11, "0000 0001 0000",      "0010 0010"},
    { 0, 12, "0000 0000 1101 0",    "1111 1010"},
    { 0, 13, "0000 0000 1100 1",    "1111 1011"},
    { 0, 14, "0000 0000 1100 0",    "1111 1110"},
    { 0, 15, "0000 0000 1011 1",    "1111 1111"},
    { 0, 16, "0000 0000 0111 11"},   { 0, 17, "0000 0000 0111 10"},   { 0, 18, "0000 0000 0111 01"},
    { 0, 19, "0000 0000 0111 00"},   { 0, 20, "0000 0000 0110 11"},   { 0, 21, "0000 0000 0110 10"},
    { 0, 22, "0000 0000 0110 01"},   { 0, 23, "0000 0000 0110 00"},   { 0, 24, "0000 0000 0101 11"},
    { 0, 25, "0000 0000 0101 10"},   { 0, 26, "0000 0000 0101 01"},   { 0, 27, "0000 0000 0101 00"},
    { 0, 28, "0000 0000 0100 11"},   { 0, 29, "0000 0000 0100 10"},   { 0, 30, "0000 0000 0100 01"},
    { 0, 31, "0000 0000 0100 00"},   { 0, 32, "0000 0000 0011 000"},  { 0, 33, "0000 0000 0010 111"},
    { 0, 34, "0000 0000 0010 110"},  { 0, 35, "0000 0000 0010 101"},  { 0, 36, "0000 0000 0010 100"},
    { 0, 37, "0000 0000 0010 011"},  { 0, 38, "0000 0000 0010 010"},  { 0, 39, "0000 0000 0010 001"},
    { 0, 40, "0000 0000 0010 000"},
    { 1,  1, "011",                 "010"},
    { 1,  2, "0001 10",             "0011 0"},
    { 1,  3, "0010 0101",           "1111 001"},
    { 1,  4, "0000 0011 00",        "0010 0111"},
    { 1,  5, "0000 0001 1011",      "0010 0000"},
    { 1,  6, "0000 0000 1011 0"},    { 1,  7, "0000 0000 1010 1"},    { 1,  8, "0000 0000 0011 111"},
    { 1,  9, "0000 0000 0011 110"},  { 1, 10, "0000 0000 0011 101"},  { 1, 11, "0000 0000 0011 100"},
    { 1, 12, "0000 0000 0011 011"},  { 1, 13, "0000 0000 0011 010"},  { 1, 14, "0000 0000 0011 001"},
    { 1, 15, "0000 0000 0001 0011"}, { 1, 16, "0000 0000 0001 0010"}, { 1, 17, "0000 0000 0001 0001"},
    { 1, 18, "0000 0000 0001 0000"},
    { 2,  1, "0101",                "0010 1"},
    { 2,  2, "0000 100",            "0000 111"},
    { 2,  3, "0000 0010 11",        "1111 1100"},
    { 2,  4, "0000 0001 0100",      "0000 0011 00"},
    { 2,  5, "0000 0000 1010 0"},
    { 3,  1, "0011 1"},
    { 3,  2, "0010 0100",           "0010 0110"},
    { 3,  3, "0000 0001 1100"},      { 3,  4, "0000 0000 1001 1"},
    { 4,  1, "0011 0",              "0001 10"},
    { 4,  2, "0000 0011 11",        "1111 1101"},
    { 4,  3, "0000 0001 0010"},
    { 5,  1, "0001 11"},
    { 5,  2, "0000 0010 01",        "0000 0010 0"},
    { 5,  3, "0000 0000 1001 0"},
    { 6,  1, "0001 01",             "0000 110"},
    { 6,  2, "0000 0001 1110"},      { 6,  3, "0000 0000 0001 0100"},
    { 7,  1, "0001 00",             "0000 100"},      { 7,  2, "0000 0001 0101"},
    { 8,  1, "0000 111",            "0000 101"},      { 8,  2, "0000 0001 0001"},
    { 9,  1, "0000 101",            "1111 000"},      { 9,  2, "0000 0000 1000 1"},
    {10,  1, "0010 0111",           "1111 010"},      {10,  2, "0000 0000 1000 0"},
    {11,  1, "0010 0011",           "0010 0001"},     {11,  2, "0000 0000 0001 1010"},
    {12,  1, "0010 0010",           "0010 0101"},     {12,  2, "0000 0000 0001 1001"},
    {13,  1, "0010 0000",           "0010 0100"},     {13,  2, "0000 0000 0001 1000"},
    {14,  1, "0000 0011 10",        "0000 0010 1"},   {14,  2, "0000 0000 0001 0111"},
    {15,  1, "0000 0011 01",        "0000 0011 1"},   {15,  2, "0000 0000 0001 0110"},
    {16,  1, "0000 0010 00",        "0000 0011 01"},  {16,  2, "0000 0000 0001 0101"},
    {17,  1, "0000 0001 1111"},      {18,  1, "0000 0001 1010"},      {19,  1, "0000 0001 1001"},
    {20,  1, "0000 0001 0111"},      {21,  1, "0000 0001 0110"},      {22,  1, "0000 0000 1111 1"},
    {23,  1, "0000 0000 1111 0"},    {24,  1, "0000 0000 1110 1"},    {25,  1, "0000 0000 1110 0"},
    {26,  1, "0000 0000 1101 1"},    {27,  1, "0000 0000 0001 1111"}, {28,  1, "0000 0000 0001 1110"},
    {29,  1, "0000 0000 0001 1101"}, {30,  1, "0000 0000 0001 1100"}, {31,  1, "0000 0000 0001 1011"}};
inline constexpr Vlc end_of_block_zero = "10";
inline constexpr Vlc end_of_block_one = "0110";
inline constexpr Vlc coefficient_escape = "0000 01";  // then six bits of run and twelve of signed level

// clang-format on

inline constexpr auto coded_block_pattern_codes = by_value<64>(coded_block_patterns);

// By picture type and macroblock_type flags.
inline constexpr std::array<std::array<Vlc, 32>, 4> macroblock_type_codes = {
    {{}, by_value<32>(i_macroblock_types), by_value<32>(p_macroblock_types), by_value<32>(b_macroblock_types)}};

// Table B-14 or B-15, laid out for looking up any run and level.
class CoefficientTable {
public:
    static constexpr int escape_length = 24;

    constexpr CoefficientTable(Vlc RunLevelCode::*column, Vlc end) : end_of_block(end) {
        for (size_t run = 0; run <= 64; ++run) std::fill_n(lengths_.begin() + run * 64 + 1, 64 - 1, escape_length);
        for (size_t run = 0; run < 64; ++run) {
            std::fill_n(words_.begin() + run * 128, 128,
                        (coefficient_escape.code << 6 | run) << (12 + 8) | escape_length);
        }
        for (const RunLevelCode& row : dct_coefficients) {
            const Vlc vlc = row.*column;
            lengths_[row.run * 64 + row.level] = vlc.length + 1;
            const uint32_t word = vlc.code << (1 + 8) | (vlc.length + 1);
            words_[row.run * 128 + 64 + row.level] = word;
            words_[row.run * 128 + 64 - row.level] = word | 1 << 8;
        }
    }

    // All magnitudes that need the escape whatever their run share a column.
    static constexpr int column(int magnitude) { return std::min(magnitude, first_uncoded); }

    // With the sign. A run of up to 64 in column 0 takes no bits.
    constexpr int bits(size_t run, size_t column) const { return lengths_[run * 64 + column]; }
    // The same at the place run x 64 + column.
    constexpr int bits_at(size_t place) const { return lengths_[place]; }

    // A level's column with its sign, -41 to 41.
    static constexpr int signed_column(ptrdiff_t level) { return (signed_columns.data() + max_level)[level]; }

    // The code of a pair with its sign, above a byte of its length with the sign; at the place run x 128 + 64 +
    // signed column. For a pair that needs the escape, the escape's code and six bits of run, with room for twelve
    // of level. Runs up to 63.
    constexpr uint32_t word_at(size_t place) const { return words_[place]; }
    static constexpr int length_of(uint32_t word) { return word & 0xFF; }
    static constexpr uint32_t code_of(uint32_t word) { return word >> 8; }
    // Whether any of words or'ed together is of a code of 16 bits or more, which all escapes are.
    static constexpr bool any_long(uint32_t words) { return words & 16; }
    static_assert(escape_length >= 16 && escape_length < 32);

    // The word of the coefficient at `index` in the scan after the one before it, an escape's without its level.
    // `after` is 128 x the index that its run counts from, less 64, in the machine's width, which spares widening it
    // for each lookup; it is left as the coefficient that follows needs it.
    constexpr uint32_t word_after(ptrdiff_t index, ptrdiff_t level, ptrdiff_t& after) const {
        const uint32_t word = word_at(128 * index + signed_column(level) - after);
        after = 128 * index + 64;
        return word;
    }

    // The whole code, with an escape's level.
    static constexpr uint32_t with_level(uint32_t word, int level) {
        if (length_of(word) != escape_length) [[likely]]
            return word;
        return word | static_cast<uint32_t>(level & 0xFFF) << 8;
    }

    Vlc end_of_block;

private:
    static constexpr int first_uncoded = 41;
    static constexpr int max_level = 2047;

    static constexpr auto signed_columns = [] {
        std::array<int8_t, 2 * max_level + 1> columns{};
        for (int level = -max_level; level <= max_level; ++level)
            columns[level + max_level] = static_cast<int8_t>(std::clamp(level, -first_uncoded, first_uncoded));
        return columns;
    }();

    std::array<uint8_t, 65 * 64> lengths_{};  // by run and column
    std::array<uint32_t, 64 * 128> words_{};  // by run and signed column
};

inline constexpr CoefficientTable coefficient_table_zero(&RunLevelCode::table_zero, end_of_block_zero);
inline constexpr CoefficientTable coefficient_table_one(&RunLevelCode::table_one, end_of_block_one);

}  // namespace movra
