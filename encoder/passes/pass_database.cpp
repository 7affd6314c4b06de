/*
 * Stores a GOP as a header followed by its pictures' side information, and rebuilds it from there
 * in two steps. Reading fills a RecordedGop and the ring's picture records and checks values
 * against the settings; restoring then copies the result into a Gop and its contexts. Writer and
 * reader share one description of the tables, and both derive the optional parts from the
 * settings, so the two passes must agree on these. The header's fields are 8, 16 or 32 bits wide,
 * so the first picture's record starts on a byte boundary without padding.
 */
#include "encoder/passes/pass_database.h"

#include <algorithm>

#include "encoder/passes/pass_database_picture.h"

namespace movra {
namespace {

constexpr size_t dbs_record_size = 8192;

template <class Value>
void put_all(BitWriter& bits, std::span<const Value> values, int width) {
    for (Value value : values) bits.putbits(static_cast<uint32_t>(value), width);
}

template <class Value>
void get_all(RecordReader& dbs, std::span<Value> values, int width) {
    for (Value& value : values) value = static_cast<Value>(dbs.getbits(width));
}

// The tables of the header up to the ratio index, for `transfer` to write or to read.
void transfer_tables(auto& gop, bool pulldown_flag, auto transfer) {
    // Just the entries in use are stored, so the length must be known before this runs, on either
    // side.
    const auto first = [&](auto& table) { return std::span(table).first(gop.decision.length); };
    transfer(first(gop.tables.gop_order), 8);
    transfer(first(gop.tables.gop_type), 8);
    transfer(first(gop.tables.gop_display_offset), 8);
    if (pulldown_flag) {
        transfer(first(gop.pulldown.picture_pulldown_flags), 8);
        transfer(std::span(&gop.pulldown.gop_start_field_count, 1), 32);
    }
    transfer(std::span(&gop.decision.gop_ratio_index, 1), 32);
}

// The three decision fields come first because the size of what follows depends on the length.
void read_structure(RecordReader& dbs, const EncSettings& settings, int first_picture, GopStructure& gop) {
    GopDecision& decision = gop.decision;
    // With 100 frames to encode and a first picture of 95, a length above 5 is refused. Once no
    // frame is left the upper bound is 0, below the lower one, so no value passes.
    decision.length =
        dbs_get_within(dbs, 8, 1, std::min(settings.max_gop_length(), settings.frames_to_encode() - first_picture));
    decision.b_pictures = dbs_get_within(dbs, 8, 0, most_b_pictures);
    // The lower bound becomes 1 for the first GOP, which must be closed as no picture precedes it.
    decision.closed = dbs_get_within(dbs, 8, first_picture == 0, 1);
    // A RecordedGop can be filled again, so entries beyond the new length must not survive from a
    // longer GOP into the comparison below.
    gop.tables = {.length = decision.length};
    gop.pulldown = {};
    transfer_tables(gop, settings.pulldown_flag, [&](auto values, int width) { get_all(dbs, values, width); });

    // The tables follow from the decision, so the recorded ones must equal a fresh build. This
    // also has to come before the display offsets are used as indices into the ring and the
    // pictures.
    dbs_require(gop.tables == build_gop_tables(decision));
    dbs_require(std::ranges::max(gop.pulldown.picture_pulldown_flags) <=
                (top_field_first_flag | repeat_first_field_flag));
    dbs_require(gop.pulldown.gop_start_field_count >= 0);
    dbs_require(decision.gop_ratio_index >= 1 && decision.gop_ratio_index <= max_gop_ratio_index);
}

}  // namespace

// A failed write is announced as one of the output, whose disk is the usual culprit.
RecordWriter dbs_writer(platform::RecordFile& file) { return {file, dbs_record_size, StatusCode::output_write_failed}; }

RecordReader dbs_reader(const platform::RecordFile& file) {
    return {file, dbs_record_size, StatusCode::dbs_read_failed};
}

// The jobs must stand in coding order: the reader assigns the activities and the picture records
// at index i to the display offset that the tables give for i.
void dbs_write_gop(RecordWriter& dbs, const EncSettings& settings, const Gop& gop) {
    BitWriter dbs_gop_header;
    dbs_gop_header.putbits(gop.length(), 8);
    dbs_gop_header.putbits(gop.decision.b_pictures, 8);
    dbs_gop_header.putbits(gop.decision.closed, 8);
    transfer_tables(gop, settings.pulldown_flag,
                    [&](auto values, int width) { put_all(dbs_gop_header, values, width); });
    for (const PictureJob& job : gop.jobs) put_all<int>(dbs_gop_header, job.source->picture_record.row_activity, 32);
    if (settings.matrices_change()) {
        put_all<int16_t>(dbs_gop_header, gop.matrices.intra_matrix, 16);
        put_all<int16_t>(dbs_gop_header, gop.matrices.nonintra_matrix, 16);
    }
    dbs.write(dbs_gop_header.bytes());
    for (const PictureJob& job : gop.jobs) dbs.write(job.context->side_info_record.bytes());
}

void dbs_read_gop(RecordReader& dbs, const EncSettings& settings, int first_picture, FrameRing& ring,
                  RecordedGop& recorded) {
    GopStructure& gop = recorded.structure;
    read_structure(dbs, settings, first_picture, gop);
    // Turns a coding index into a ring slot: in a GOP starting at picture 12, an index with
    // display offset 2 belongs to picture 14.
    const auto record_of = [&](int i) -> PictureRecord& {
        return ring.slot_of(first_picture + gop.tables.display_offset(i)).picture_record;
    };
    for (int i = 0; i < gop.decision.length; ++i) get_all<int>(dbs, record_of(i).row_activity, 32);
    // The base matrices stay in force when the settings keep the matrices fixed, since the header
    // then carries none.
    gop.matrices = settings.base_matrices;
    if (settings.matrices_change()) {
        get_all<int16_t>(dbs, gop.matrices.intra_matrix, 16);
        get_all<int16_t>(dbs, gop.matrices.nonintra_matrix, 16);
        dbs_require(gop.matrices == clamped(gop.matrices));
    }
    while (std::ssize(recorded.pictures) < gop.decision.length) recorded.pictures.emplace_back(settings.geometry);
    // Records arrive in coding order but are stored by display offset, where `restore_gop` looks
    // for them.
    for (int i = 0; i < gop.decision.length; ++i) {
        dbs_read_picture(dbs, settings, gop.tables.type(i), record_of(i),
                         recorded.pictures[gop.tables.display_offset(i)]);
    }
}

// The assignment replaces just the GopStructure part of the Gop. The loop goes by the new length,
// as `recorded.pictures` never shrinks and may still hold pictures of a longer GOP; `contexts`
// needs at least that many elements, in display order.
void restore_gop(const RecordedGop& recorded, Gop& gop, std::span<ThreadContext> contexts) {
    static_cast<GopStructure&>(gop) = recorded.structure;
    for (int offset = 0; offset < gop.length(); ++offset) restore_picture(recorded.pictures[offset], contexts[offset]);
}

}  // namespace movra
