// The syntax of a slice and its macroblocks: ISO/IEC 13818-2 clauses 6.2.4 to 6.2.6. A slice is one macroblock row.
#pragma once

#include <array>
#include <optional>

#include "encoder/coding/block_coder.h"
#include "encoder/coding/vector_code.h"
#include "encoder/motion/prediction.h"

namespace movra {

inline constexpr int luma_blocks = 4;
inline constexpr int max_blocks = 8;

constexpr int block_count(const Geometry& geometry) { return luma_blocks + geometry.mb_chroma_height / 4; }

// Luma first, then Cb and Cr in turn.
constexpr int plane_of_block(int block) { return block < luma_blocks ? 0 : 1 + block % 2; }

// What the headers have said about a picture's slices.
struct PictureSyntax {
    const Scan& scan() const { return alternate_scan ? movra::alternate_scan : zigzag_scan; }
    const CoefficientTable& coefficient_table(bool intra) const {
        return intra && intra_vlc_format ? coefficient_table_one : coefficient_table_zero;
    }
    int grey_dc_level() const { return 1 << (dc_precision - 1); }

    PictureType type;
    FCodes f_codes;
    bool interlaced;  // the macroblocks say their DCT type
    bool alternate_scan;
    bool intra_vlc_format;
    int dc_precision;
    int block_count;  // 6, or 8 in 4:2:2
    int mb_width;
};

// What is to be coded; the writer finds the shortest way to say it.
struct CodedMacroblock {
    bool is_coded(int block) const { return intra || pattern & pattern_bit(block); }
    static constexpr int pattern_bit(int block) { return 0x80 >> block; }

    bool intra;
    Motion motion;  // none when intra
    int pattern;    // the non-intra blocks that have coefficients
    int quantiser_code;
    bool dct_type;
    std::array<CodedBlock, max_blocks> blocks;
};

class SliceWriter {
public:
    // Replaces what `bits` holds with the slice's header. One that only counts leaves `bits` alone, and counts what it
    // would have written.
    SliceWriter(BitWriter& bits, const PictureSyntax& syntax, int row, int quantiser_code, bool counts_only = false);

    // How the macroblock would be coded if it came next.
    bool skips(const CodedMacroblock& macroblock) const;
    uint8_t macroblock_type(const CodedMacroblock& macroblock) const;

    // Its bits without those of the run-level codes, which the block coder counts.
    int overhead_bits(const CodedMacroblock& macroblock) const;
    // Of a predicted macroblock without blocks: those bits, and the bits that its vectors take with blocks, -1 where
    // they are left uncounted, as a skipped B macroblock leaves them.
    struct MotionBits {
        int bits;
        int vector_bits;
    };
    MotionBits motion_bits(const CodedMacroblock& macroblock) const;
    // Of a predicted macroblock with blocks, whose motion the count above has given `vector_bits`, which it takes as
    // they are rather than count them again.
    int overhead_bits_with_vectors(const CodedMacroblock& macroblock, int vector_bits) const;

    // Whether it takes more than the 768 bits a block that clause 8.2 allows.
    bool is_too_long(const CodedMacroblock& macroblock) const;

    void put_macroblock(const CodedMacroblock& macroblock);

    // Of the macroblock before, when the slice has one and it is not intra. Repeating it costs the fewest bits.
    const std::optional<Motion>& previous_motion() const { return previous_motion_; }

    // The slice's bits so far, in one that only counts.
    int counted_bits() const { return counted_bits_; }

private:
    using DcPredictors = std::array<int, plane_count>;

    bool is_skipped(const CodedMacroblock& macroblock) const;
    uint8_t type_of(const CodedMacroblock& macroblock, bool skipped) const;
    void put_coded(auto& bits, const CodedMacroblock& macroblock, uint8_t type);
    void put_header(auto& bits, auto& vector_bits, const CodedMacroblock& macroblock, uint8_t type) const;
    void put_coefficients(auto& bits, const CodedBlock& block, const CoefficientTable& table, bool intra) const;

    BitWriter& bits_;
    const PictureSyntax& syntax_;
    const bool counts_only_;
    int counted_bits_ = 0;
    int column_ = 0;
    int skipped_ = 0;
    int quantiser_code_;
    VectorPredictors vector_predictors_;
    DcPredictors dc_predictors_;
    std::optional<Motion> previous_motion_;
};

// The cheapest macroblock there is: grey in an I picture, else a copy from the forward reference.
CodedMacroblock bare_macroblock(const PictureSyntax& syntax, int quantiser_code);

}  // namespace movra
