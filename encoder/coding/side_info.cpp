/*
 * Packs a coded picture into its context's bit buffer: fixed fields first, then the f_codes that
 * its type uses, the adaptive quantiser's classes if that is on, the macroblocks row by row, and
 * the picture's size. The record holds the type but not the settings, so a reader needs both to
 * find where each field lies. code_estimated() calls it last, once the quantiser has settled.
 */
#include "encoder/coding/side_info.h"

#include "encoder/coding/mb_quant.h"
#include "encoder/coding/vector_code.h"

namespace movra {
namespace {

// Both parts have to fit four bits: 3 and 2 give 0x32.
void put_f_code(BitWriter& bits, FCode f_code) { bits.putbits(f_code.horizontal << 4 | f_code.vertical, 8); }

void put_inter_macroblock(BitWriter& bits, const ThreadContext& context, const MacroblockRecord& macroblock,
                          VectorPredictors& predictors) {
    const bool b_picture = context.picture_type == PictureType::b;
    const auto [use_forward, use_backward] = macroblock.direction;
    bits.putbits(macroblock.dct_type << 2 | macroblock.skipped << 1 | use_forward, 3);
    if (b_picture) bits.putbits(use_backward, 1);
    bits.putbits(static_cast<int>(macroblock.mb_class) << 1 | macroblock.intra, 3);
    if (!macroblock.skipped) {
        put_vlc(bits, macroblock_type_codes[static_cast<int>(context.picture_type)][macroblock.macroblock_type]);
        if (use_forward)
            put_motion_vector(bits, macroblock.side_fwd_halfpel, predictors.forward, context.f_codes.side_forward);
        if (use_backward)
            put_motion_vector(bits, macroblock.side_bwd_halfpel, predictors.backward, context.f_codes.side_backward);
    }
    // Runs for skipped macroblocks too, though none of their vectors is written. Later vectors in
    // the row are coded against these predictors, so a reader has to advance them alike.
    predictors.advance(context.picture_type, macroblock.macroblock_type, macroblock.side_fwd_halfpel,
                       macroblock.side_bwd_halfpel);
}

}  // namespace

void put_side_info_record(const EncSettings& settings, const PictureJob& job) {
    ThreadContext& context = *job.context;
    BitWriter& bits = context.side_info_record;
    bits.clear();
    bits.putbits(side_info_marker, 32);
    bits.putbits(job.source->picture_record.luma_sum, 32);
    bits.putbits(job.source->picture_record.field_mb_percent, 32);
    bits.putbits(static_cast<uint32_t>(job.type), 4);
    bits.putbits(context.alternate_scan ? side_info_true : 0, 4);
    bits.putbits(context.interlaced ? side_info_true : 0, 4);
    for (FCode FCodes::*f_code : recorded_f_codes(job.type)) put_f_code(bits, context.f_codes.*f_code);
    if (settings.aq_flag()) {
        for (const MacroblockRecord& macroblock : context.macroblocks) bits.putbits(macroblock.aq_class, aq_class_bits);
    }

    const MacroblockRecord* macroblock = context.macroblocks.data();
    for (int row = 0; row < settings.geometry.mb_height; ++row) {
        // New for each row, so no vector is predicted from the row above.
        VectorPredictors predictors;
        for (int column = 0; column < settings.geometry.mb_width; ++column, ++macroblock) {
            if (job.type == PictureType::i) {
                bits.putbits(macroblock->dct_type, 1);
            } else {
                put_inter_macroblock(bits, context, *macroblock, predictors);
            }
        }
    }
    // Puts the size into the record's last four whole bytes. It is that of the final coding, which
    // replaced any earlier tries over the limit.
    bits.align_bits();
    bits.putbits(context.picture_bytes(), 32);
}

std::span<FCode FCodes::*const> recorded_f_codes(PictureType type) {
    static constexpr FCode FCodes::*of_p[] = {&FCodes::forward, &FCodes::side_forward};
    static constexpr FCode FCodes::*of_b[] = {&FCodes::forward, &FCodes::backward, &FCodes::side_forward,
                                              &FCodes::side_backward};
    if (type == PictureType::p) return of_p;
    if (type == PictureType::b) return of_b;
    return {};
}

}  // namespace movra
