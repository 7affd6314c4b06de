// Decides how each macroblock of a row is coded, writes it, and reconstructs it as a decoder will.
#pragma once

#include <span>

#include "encoder/coding/slice_writer.h"

namespace movra {

// How much of a picture is coded: the length of the scan, 64 down to 0, or less than that.
inline constexpr int full_detail = 64;
inline constexpr int bare_detail = -1;  // nothing but bare macroblocks

// One try at coding one picture.
struct PictureCoding {
    const EncSettings& settings;
    const PassFlags& pass;
    const Quantisers& quantisers;
    const PictureJob& job;
    PictureSyntax syntax;
    std::span<const uint8_t> quantiser_codes;  // by macroblock
    int detail;
    std::span<int> slice_bits;   // by row, where the pass writes no stream and only counts; else empty
    int counted_rows_apart = 1;  // of the rows whose bits are counted; the others are only decided

    // Whether its macroblocks, once coded, are reconstructed for pictures predicted from them.
    bool reconstructed() const { return job.type == PictureType::b ? pass.reconstruct_b_pictures : job.referenced; }
};

// Codes the row into its slice of the context, or counts its bits. The row's prediction and residual must be in place.
// Rows don't depend on each other.
void code_macroblock_row(const PictureCoding& picture, int row);

}  // namespace movra
