#include "encoder/coding/slice_writer.h"

#include <bit>
#include <type_traits>
#include <utility>

namespace movra {
namespace {

constexpr uint32_t first_slice_start_code = 0x101;
constexpr uint32_t frame_based_prediction = 2;

struct BitCounter {
    void putbits(uint32_t, int count) { bits += count; }
    void put_long_bits(uint64_t, int count) { bits += count; }
    int bits = 0;
};

// For bits that have been counted already.
struct Uncounted {
    void putbits(uint32_t, int) {}
};

// The most that any macroblock can take: its header, and in each block a DC coefficient, an escape for each
// coefficient and the end of block. A slice's buffer keeps this much room ahead, which spares adding up each
// macroblock's own.
constexpr size_t longest_header = 64, longest_dc_and_end = 4;
constexpr size_t longest_macroblock_bytes =
    longest_header + max_blocks * (longest_dc_and_end + 64 * CoefficientTable::escape_length / 8);

// A pattern with block 0 in its lowest bit, so that the coded blocks come out in turn from the bottom up.
constexpr auto blocks_in_turn = [] {
    std::array<uint8_t, 256> reversed{};
    for (int pattern = 0; pattern < 256; ++pattern) {
        for (int block = 0; block < max_blocks; ++block) {
            if (pattern & CodedMacroblock::pattern_bit(block)) reversed[pattern] |= 1 << block;
        }
    }
    return reversed;
}();

void put_address_increment(auto& bits, int increment) {
    constexpr int longest = std::size(macroblock_address_increments);
    for (; increment > longest; increment -= longest) put_vlc(bits, macroblock_escape);
    put_vlc(bits, macroblock_address_increments[increment - 1]);
}

void put_dc(auto& bits, int plane, int level, int& predictor) {
    const int difference = level - predictor;
    const int size = std::bit_width(static_cast<unsigned>(std::abs(difference)));
    const Vlc vlc = (plane == 0 ? dct_dc_size_luminance : dct_dc_size_chrominance)[size];
    bits.putbits(vlc.code << size | (difference < 0 ? difference + (1 << size) - 1 : difference), vlc.length + size);
    predictor = level;
}

// The codes of `coefficients`, whose words `word(k)` gives as CoefficientTable::word_after() does, in turn, and the end
// of block. Inline, so that the writer's state stays in registers.
[[gnu::always_inline]] inline void put_codes(auto& bits, std::span<const CodedBlock::Coefficient> coefficients,
                                             auto word, Vlc end) {
    const auto length = [](uint64_t word) { return CoefficientTable::length_of(word); };
    const auto code = [](uint64_t word) { return uint64_t{CoefficientTable::code_of(word)}; };
    // The level is read only for an escape.
    const auto whole = [&](uint32_t word, size_t k) {
        return CoefficientTable::with_level(word, coefficients[k].level);
    };
    const size_t count = coefficients.size();
    size_t at = 0;
    // Three codes at a time: a third of the stores, and of the chain from one to the next. Codes of 16 bits or more,
    // escapes among them, are rare: three shorter ones fit the writer's word and need no level.
    for (; at + 3 <= count; at += 3) {
        const uint32_t first = word(at), second = word(at + 1), third = word(at + 2);
        if (!CoefficientTable::any_long(first | second | third)) [[likely]] {
            bits.put_long_bits((code(first) << length(second) | code(second)) << length(third) | code(third),
                               length(first) + length(second) + length(third));
        } else {
            const uint64_t whole_first = whole(first, at), whole_second = whole(second, at + 1);
            bits.put_long_bits(code(whole_first) << length(second) | code(whole_second),
                               length(first) + length(second));
            const uint64_t whole_third = whole(third, at + 2);
            bits.put_long_bits(code(whole_third), length(third));
        }
    }
    // What is left, two escapes at most, with the end of block.
    if (at + 2 == count) {
        const uint64_t first = whole(word(at), at), second = whole(word(at + 1), at + 1);
        bits.put_long_bits((code(first) << length(second) | code(second)) << end.length | end.code,
                           length(first) + length(second) + end.length);
    } else if (at + 1 == count) {
        const uint64_t last = whole(word(at), at);
        bits.put_long_bits(code(last) << end.length | end.code, length(last) + end.length);
    } else {
        put_vlc(bits, end);
    }
}

void put_slice_header(auto& bits, int row, int quantiser_code) {
    bits.putbits(first_slice_start_code + row, 32);
    bits.putbits(quantiser_code, 5);
    bits.putbits(0, 1);  // extra_bit_slice
}

}  // namespace

SliceWriter::SliceWriter(BitWriter& bits, const PictureSyntax& syntax, int row, int quantiser_code, bool counts_only)
    : bits_(bits), syntax_(syntax), counts_only_(counts_only), quantiser_code_(quantiser_code) {
    dc_predictors_.fill(syntax.grey_dc_level());
    if (counts_only) {
        BitCounter counter;
        put_slice_header(counter, row, quantiser_code);
        counted_bits_ = counter.bits;
    } else {
        bits.clear();
        put_slice_header(bits, row, quantiser_code);
    }
}

// Inline where the counts and the writer ask for both, which then find out once whether the macroblock is skipped.
[[gnu::always_inline]] inline bool SliceWriter::is_skipped(const CodedMacroblock& macroblock) const {
    if (macroblock.intra || macroblock.pattern || column_ == 0 || column_ == syntax_.mb_width - 1) return false;
    return syntax_.type == PictureType::p ? macroblock.motion.forward == MotionVector{}
                                          : macroblock.motion == previous_motion_;
}

[[gnu::always_inline]] inline uint8_t SliceWriter::type_of(const CodedMacroblock& macroblock, bool skipped) const {
    const uint8_t quant = macroblock.quantiser_code != quantiser_code_ ? mb_quant : 0;
    if (macroblock.intra) return mb_intra | quant;
    const uint8_t coded = macroblock.pattern ? mb_pattern | quant : 0;
    const bool needs_no_vector =
        syntax_.type == PictureType::p && macroblock.motion.forward == MotionVector{} && (coded || skipped);
    return coded | (needs_no_vector ? 0 : motion_flags(macroblock.motion.direction));
}

bool SliceWriter::skips(const CodedMacroblock& macroblock) const { return is_skipped(macroblock); }

uint8_t SliceWriter::macroblock_type(const CodedMacroblock& macroblock) const {
    return type_of(macroblock, is_skipped(macroblock));
}

// Inline: the writing and the counting macroblock both take it, and out of line neither keeps its state in registers.
// The vectors go to `vector_bits`, which is `bits` itself except where they are counted apart.
[[gnu::always_inline]] inline void SliceWriter::put_header(auto& bits, auto& vector_bits,
                                                           const CodedMacroblock& macroblock, uint8_t type) const {
    put_vlc(bits, macroblock_type_codes[static_cast<int>(syntax_.type)][type]);
    if (syntax_.interlaced && type & (mb_forward | mb_backward)) bits.putbits(frame_based_prediction, 2);
    if (syntax_.interlaced && type & (mb_intra | mb_pattern)) bits.putbits(macroblock.dct_type, 1);
    if (type & mb_quant) bits.putbits(macroblock.quantiser_code, 5);
    if (type & mb_forward) {
        put_motion_vector(vector_bits, macroblock.motion.forward, vector_predictors_.forward, syntax_.f_codes.forward);
    }
    if (type & mb_backward) {
        put_motion_vector(vector_bits, macroblock.motion.backward, vector_predictors_.backward,
                          syntax_.f_codes.backward);
    }
    if (type & mb_pattern) {
        put_vlc(bits, coded_block_pattern_codes[macroblock.pattern >> 2]);
        if (syntax_.block_count == max_blocks) bits.putbits(macroblock.pattern & 3, 2);
    }
}

// Inline, so that the writer's state stays in registers.
[[gnu::always_inline]] inline void SliceWriter::put_coefficients(auto& bits, const CodedBlock& block,
                                                                 const CoefficientTable& table, bool intra) const {
    if constexpr (std::is_same_v<decltype(bits), BitCounter&>) {  // from the level search, where it counted them
        if (const int counted = coded_bits(block, table); counted >= 0) {
            bits.bits += counted;
            return;
        }
    }
    const std::span<const CodedBlock::Coefficient> coefficients = block.coefficients();
    size_t first = 0;
    ptrdiff_t after = intra ? 64 : -64;  // as CoefficientTable::word_after() counts it
    if (!coefficients.empty() && coefficients[0].index == 0 && std::abs(coefficients[0].level) == 1) {
        bits.putbits(0b10 | (coefficients[0].level < 0), 2);  // no end of block can come first, so its code is free
        first = 1;
        after = 64;
    }
    const std::span<const CodedBlock::Coefficient> rest = coefficients.subspan(first);
    if (block.has_codes) {
        const uint32_t* const codes = block.codes + block.first + first;
        const auto word = [&](size_t k) { return codes[k]; };
        put_codes(bits, rest, word, table.end_of_block);
    } else {
        // In turn, as the run of each counts from the one before.
        const auto word = [&](size_t k) { return table.word_after(rest[k].index, rest[k].level, after); };
        put_codes(bits, rest, word, table.end_of_block);
    }
}

int SliceWriter::overhead_bits(const CodedMacroblock& macroblock) const {
    if (is_skipped(macroblock)) return 0;
    // A macroblock that interrupts a run of skipped ones splits one address increment into two.
    BitCounter counter{skipped_ > 0 ? 3 : 1};
    put_header(counter, counter, macroblock, type_of(macroblock, false));
    DcPredictors predictors = dc_predictors_;
    for (int block = 0; macroblock.intra && block < syntax_.block_count; ++block) {
        const int plane = plane_of_block(block);
        put_dc(counter, plane, macroblock.blocks[block].dc_level, predictors[plane]);
    }
    return counter.bits;
}

SliceWriter::MotionBits SliceWriter::motion_bits(const CodedMacroblock& macroblock) const {
    // A skipped P macroblock has no vector, and says none with blocks either.
    if (is_skipped(macroblock)) return {0, syntax_.type == PictureType::p ? 0 : -1};
    BitCounter counter{skipped_ > 0 ? 3 : 1}, vectors;
    put_header(counter, vectors, macroblock, type_of(macroblock, false));
    return {counter.bits + vectors.bits, vectors.bits};
}

int SliceWriter::overhead_bits_with_vectors(const CodedMacroblock& macroblock, int vector_bits) const {
    if (vector_bits < 0) return overhead_bits(macroblock);
    const uint8_t type = type_of(macroblock, false);
    // A P macroblock with blocks leaves a vector of zero unsaid, which it says without them where it is not skipped.
    BitCounter counter{(skipped_ > 0 ? 3 : 1) + (type & (mb_forward | mb_backward) ? vector_bits : 0)};
    Uncounted vectors;
    put_header(counter, vectors, macroblock, type);
    return counter.bits;
}

bool SliceWriter::is_too_long(const CodedMacroblock& macroblock) const {
    // Most predicted macroblocks at DVD rates have no levels.
    if (!macroblock.intra && !macroblock.pattern) return false;
    constexpr int longest_block = 768, never_too_many = 24;  // coefficients a block, even if each is an escape
    size_t count = 0;
    for (int block = 0; block < syntax_.block_count; ++block) {
        if (macroblock.is_coded(block)) count += macroblock.blocks[block].coefficients().size();
    }
    if (std::cmp_less_equal(count, never_too_many * syntax_.block_count)) return false;

    BitCounter counter{overhead_bits(macroblock)};
    for (int block = 0; block < syntax_.block_count; ++block) {
        if (macroblock.is_coded(block)) {
            put_coefficients(counter, macroblock.blocks[block], syntax_.coefficient_table(macroblock.intra),
                             macroblock.intra);
        }
    }
    return counter.bits > longest_block * syntax_.block_count;
}

// Inline, so that the writer's state stays in registers.
[[gnu::always_inline]] inline void SliceWriter::put_coded(auto& bits, const CodedMacroblock& macroblock, uint8_t type) {
    put_address_increment(bits, skipped_ + 1);
    skipped_ = 0;
    put_header(bits, bits, macroblock, type);
    // Each kind in a loop of its own, which knows which table its blocks take and whether they have a DC coefficient.
    // What they need of the syntax is read before them: for all that the compiler knows, the bytes that they store
    // could change it.
    const int block_count = syntax_.block_count;
    if (macroblock.intra) {
        const CoefficientTable& table = syntax_.coefficient_table(true);
        for (int block = 0; block < block_count; ++block) {
            const int plane = plane_of_block(block);
            put_dc(bits, plane, macroblock.blocks[block].dc_level, dc_predictors_[plane]);
            put_coefficients(bits, macroblock.blocks[block], table, true);
        }
    } else {
        // From one coded block to the next: a test of each block's bit went the wrong way wherever the patterns of
        // the macroblocks differed.
        for (unsigned left = blocks_in_turn[macroblock.pattern]; left; left &= left - 1) {
            put_coefficients(bits, macroblock.blocks[std::countr_zero(left)], syntax_.coefficient_table(false), false);
        }
    }
}

void SliceWriter::put_macroblock(const CodedMacroblock& macroblock) {
    const bool skips_it = is_skipped(macroblock);
    const uint8_t type = type_of(macroblock, skips_it);
    if (skips_it) {
        ++skipped_;
    } else if (counts_only_) {
        BitCounter counter;
        put_coded(counter, macroblock, type);
        counted_bits_ += counter.bits;
    } else {
        BitRun bits(bits_, longest_macroblock_bytes);
        put_coded(bits, macroblock, type);
    }

    if (type & mb_quant) quantiser_code_ = macroblock.quantiser_code;
    if (!macroblock.intra) dc_predictors_.fill(syntax_.grey_dc_level());
    vector_predictors_.advance(syntax_.type, type, macroblock.motion.forward, macroblock.motion.backward);
    // Assigned in place: a temporary optional was put together on the stack in narrow stores and read back whole.
    if (macroblock.intra) {
        previous_motion_.reset();
    } else {
        previous_motion_ = macroblock.motion;
    }
    ++column_;
}

CodedMacroblock bare_macroblock(const PictureSyntax& syntax, int quantiser_code) {
    CodedMacroblock macroblock{};
    macroblock.intra = syntax.type == PictureType::i;
    macroblock.motion.direction.use_forward = !macroblock.intra;
    macroblock.quantiser_code = quantiser_code;
    for (CodedBlock& block : macroblock.blocks) block.dc_level = syntax.grey_dc_level();
    return macroblock;
}

}  // namespace movra
