/*
 * Parses a picture's side information bit by bit into a RecordedPicture, and later copies that
 * into the context that codes the picture. Fields have no tags, so each read depends on the
 * picture type, the settings and the values before it; one bit too many or too few shifts all that
 * follow. Values are checked as they arrive, and a bad one throws. Restoring is split: the
 * picture's own fields go first, its macroblocks separately.
 */
#include "encoder/passes/pass_database_picture.h"

#include <algorithm>
#include <cstdlib>

#include "encoder/coding/mb_quant.h"
#include "encoder/coding/side_info.h"
#include "encoder/coding/vector_code.h"
#include "encoder/motion/estimation.h"
#include "encoder/motion/vectors.h"

namespace movra {
namespace {

// Decodes with one look-up of as many bits as the longest code has.
template <int peek_bits>
class VlcDecoder {
public:
    // The codes are indexed by their values.
    constexpr explicit VlcDecoder(std::span<const Vlc> codes) {
        // The counter is a uint8_t, so a table must have fewer than 256 codes for the loop to end.
        for (uint8_t value = 0; value < codes.size(); ++value) {
            const auto [code, length] = codes[value];
            // A code owns all entries that begin with its bits. With 6 bits to peek at, the code
            // 001 of length 3 leaves 3 spare bits and fills the entries 8 to 15. A length of 0
            // marks a value without a code.
            const int spare_bits = peek_bits - length;
            if (length > 0) std::fill_n(&entries_[code << spare_bits], 1 << spare_bits, Entry{value, length});
        }
    }

    // Peeks at the full width but consumes just the code's own length, leaving the following bits
    // for the next read. An entry that no code has filled keeps length 0 and is refused.
    int get(RecordReader& dbs) const {
        const Entry entry = entries_[dbs.peekbits(peek_bits)];
        dbs_require(entry.length > 0);
        dbs.skipbits(entry.length);
        return entry.value;
    }

private:
    struct Entry {
        uint8_t value;
        uint8_t length;
    };

    std::array<Entry, 1 << peek_bits> entries_{};
};

// The position in each table is the macroblock type itself, so `get` returns the type without a
// further mapping.
constexpr VlcDecoder<6> p_type_decoder(by_value<32>(p_macroblock_types));
constexpr VlcDecoder<6> b_type_decoder(by_value<32>(b_macroblock_types));
constexpr VlcDecoder<10> motion_code_decoder(motion_codes);

// Undoes the differential coding of one component. With f_code 3, r_size is 2; motion code 2 and
// the bits 101 give sign 1 and residual 1, so size is 4 + 1 + 1 = 6, and a predictor of 10 becomes
// 4 before wrapping. With f_code 1 the sign is the one bit read.
int16_t get_component(RecordReader& dbs, int predictor, int f_code) {
    const int motion_code = motion_code_decoder.get(dbs);
    // An unchanged component has neither sign nor residual in the record, so nothing more may be
    // read.
    if (motion_code == 0) return predictor;
    const int r_size = f_code - 1;
    const int sign_and_residual = dbs.getbits(1 + r_size);
    const int size = ((motion_code - 1) << r_size) + (sign_and_residual & ((1 << r_size) - 1)) + 1;
    return wrapped_component(predictor + (sign_and_residual >> r_size ? -size : size), f_code);
}

// Braces evaluate their elements from left to right, which guarantees that the horizontal
// component is read first.
MotionVector dbs_get_motion_vector(RecordReader& dbs, MotionVector predictor, FCode f_code) {
    return {get_component(dbs, predictor.x, f_code.horizontal), get_component(dbs, predictor.y, f_code.vertical)};
}

// Vectors count half samples, hence the doubled limits and the extra 1 for a last half step. An
// odd component is refused under the `best` profile.
bool is_possible(const EncSettings& settings, Position at, MotionVector vector) {
    const bool whole_samples = ((vector.x | vector.y) & 1) == 0;
    return stays_inside(settings.geometry, at, vector) && std::abs(vector.x) <= 2 * max_fullpel_x + 1 &&
           std::abs(vector.y) <= 2 * max_fullpel_y + 1 &&
           (whole_samples || settings.encoder_profile != EncoderProfile::best);
}

void read_decisions(RecordReader& dbs, bool b_picture, MacroblockRecord& macroblock) {
    macroblock.dct_type = dbs.getbits(1);
    macroblock.skipped = dbs.getbits(1);
    macroblock.direction.use_forward = dbs.getbits(1);
    // The short circuit matters: outside B-pictures the record has no backward bit, and reading
    // one would displace the rest.
    macroblock.direction.use_backward = b_picture && dbs.getbits(1);
    // Two bits could also hold 0, which is no valid class here.
    macroblock.mb_class = static_cast<MacroblockClass>(dbs_get_within(dbs, 2, 1, 3));
    macroblock.intra = dbs.getbits(1);
    // A skipped macroblock has no type code. Its type comes from the direction in a B-picture and
    // is 0 in a P-picture.
    if (macroblock.skipped) {
        macroblock.macroblock_type = b_picture ? motion_flags(macroblock.direction) : 0;
    } else {
        macroblock.macroblock_type = (b_picture ? b_type_decoder : p_type_decoder).get(dbs);
    }
    // In a P-picture a macroblock that is not intra may lack a direction; in a B-picture it must
    // have at least one.
    dbs_require(!b_picture || macroblock.intra || macroblock.direction != Direction{});
}

void read_inter_row(RecordReader& dbs, const EncSettings& settings, const RecordedPicture& context, int y,
                    std::span<MacroblockRecord> row) {
    const bool b_picture = context.picture_type == PictureType::b;
    // The predictors start afresh in each row, so no vector depends on the row above.
    VectorPredictors predictors;
    for (int column = 0; column < std::ssize(row); ++column) {
        MacroblockRecord& macroblock = row[column];
        read_decisions(dbs, b_picture, macroblock);
        MotionVector forward, backward;
        // A skipped B macroblock has no vectors in the record and takes those of its left
        // neighbour, already stored by the previous turn. A run of skipped ones thus passes the
        // same pair along, and the first column can't be skipped. The predictors stay as they are.
        if (b_picture && macroblock.skipped) {
            dbs_require(column > 0);
            forward = row[column - 1].side_fwd_halfpel;
            backward = row[column - 1].side_bwd_halfpel;
        } else {
            const auto [use_forward, use_backward] = macroblock.direction;
            if (use_forward) forward = dbs_get_motion_vector(dbs, predictors.forward, context.f_codes.side_forward);
            if (use_backward) backward = dbs_get_motion_vector(dbs, predictors.backward, context.f_codes.side_backward);
            // Both vectors must be decoded before this, as each is relative to the predictors left
            // by the macroblocks before.
            predictors.advance(context.picture_type, macroblock.macroblock_type, forward, backward);
        }
        const Position at = {16 * column, y};
        dbs_require(is_possible(settings, at, forward) && is_possible(settings, at, backward));
        macroblock.side_fwd_halfpel = forward;
        macroblock.side_bwd_halfpel = backward;
    }
}

// Four bits are stored for one truth value, so anything but the two agreed patterns reveals a
// damaged record.
bool get_picture_flag(RecordReader& dbs) {
    const uint32_t flag = dbs.getbits(4);
    dbs_require(flag == 0 || flag == side_info_true);
    return flag;
}

}  // namespace

void dbs_read_picture(RecordReader& dbs, const EncSettings& settings, PictureType type, PictureRecord& source,
                      RecordedPicture& context) {
    dbs_require(dbs.getbits(32) == side_info_marker);
    dbs.skipbits(32);  // the luma sum
    source.field_mb_percent = dbs_get_within(dbs, 32, 0, 100);
    context.picture_type = static_cast<PictureType>(dbs.getbits(4));
    context.alternate_scan = get_picture_flag(dbs);
    context.interlaced = get_picture_flag(dbs);
    dbs_require(context.picture_type == type);
    dbs_require(!context.interlaced || !(settings.progressive_flag || settings.pulldown_flag));
    // The picture type decides which f_codes are present. The elements of the braces are read in
    // order, horizontal before vertical.
    for (FCode FCodes::*f_code : recorded_f_codes(type)) {
        context.f_codes.*f_code = {dbs_get_within(dbs, 4, 1, max_f_code), dbs_get_within(dbs, 4, 1, max_f_code)};
    }
    // The classes of the whole picture stand together ahead of the other macroblock data, and are
    // absent without adaptive quantisation.
    if (settings.aq_flag()) {
        for (MacroblockRecord& macroblock : context.macroblocks) macroblock.aq_class = dbs.getbits(aq_class_bits);
    }

    if (type == PictureType::i) {
        for (MacroblockRecord& macroblock : context.macroblocks) macroblock.dct_type = dbs.getbits(1);
    } else {
        const int mb_width = settings.geometry.mb_width;
        for (int row = 0; row < settings.geometry.mb_height; ++row) {
            read_inter_row(dbs, settings, context, 16 * row,
                           std::span(context.macroblocks).subspan(row * mb_width, mb_width));
        }
    }
    // The codes before this can end anywhere within a byte. The byte count is aligned and 32 bits
    // wide, so the next picture's record starts on a byte boundary again.
    dbs.align_bits();
    context.pass1_picture_bytes = dbs.getbits(32);
}

void restore_picture(const RecordedPicture& picture, ThreadContext& context) {
    const PictureType type = picture.picture_type;
    context.picture_type = type;
    context.alternate_scan = picture.alternate_scan;
    context.interlaced = picture.interlaced;
    for (FCode FCodes::*f_code : recorded_f_codes(type)) context.f_codes.*f_code = picture.f_codes.*f_code;
    context.pass1_picture_bytes = picture.pass1_picture_bytes;
}

// The context must have at least as many macroblocks as the record. Different pictures can be
// restored independently, as just this record and this context are used.
void restore_macroblocks(const RecordedPicture& picture, const EncSettings& settings, ThreadContext& context) {
    const PictureType type = picture.picture_type;
    for (int mb = 0; mb < std::ssize(picture.macroblocks); ++mb) {
        const MacroblockRecord& recorded = picture.macroblocks[mb];
        MacroblockRecord& macroblock = context.macroblocks[mb];
        if (settings.aq_flag()) macroblock.aq_class = recorded.aq_class;
        macroblock.dct_type = recorded.dct_type;
        // An I-picture's record carries no further fields. Those in `recorded` may stem from an
        // earlier picture read into the same place, so they must not be copied.
        if (type == PictureType::i) continue;
        macroblock.skipped = recorded.skipped;
        macroblock.direction = recorded.direction;
        macroblock.mb_class = recorded.mb_class;
        macroblock.intra = recorded.intra;
        macroblock.macroblock_type = recorded.macroblock_type;
        macroblock.side_fwd_halfpel = recorded.side_fwd_halfpel;
        macroblock.side_bwd_halfpel = recorded.side_bwd_halfpel;
    }
}

}  // namespace movra
