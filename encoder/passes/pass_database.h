// The pass database carries the first pass's GOPs to the second: for each a header, then its pictures' records.
#pragma once

#include <span>

#include "encoder/base/record_stream.h"
#include "encoder/base/settings.h"
#include "encoder/input/frame_ring.h"
#include "encoder/passes/gop.h"
#include "encoder/passes/pass_database_picture.h"

namespace movra {

RecordWriter dbs_writer(platform::RecordFile& file);
RecordReader dbs_reader(const platform::RecordFile& file);

// Of a coded GOP whose contexts hold their side_info_records.
void dbs_write_gop(RecordWriter& dbs, const EncSettings& settings, const Gop& gop);

// A GOP's header and its pictures' records, by display position, as read from the database.
struct RecordedGop {
    GopStructure structure;
    std::vector<RecordedPicture> pictures;
};

// Reads the GOP that starts at `first_picture`; what goes into the ring's records goes there at once. It touches
// neither the contexts nor any other GOP's slots, so it may run while the GOP before is coded. What no first pass
// with these settings can have written is a read error.
void dbs_read_gop(RecordReader& dbs, const EncSettings& settings, int first_picture, FrameRing& ring,
                  RecordedGop& recorded);

// Gives the GOP its structure, and its pictures' own fields to their contexts; their macroblocks are left to
// `restore_macroblocks`.
void restore_gop(const RecordedGop& recorded, Gop& gop, std::span<ThreadContext> contexts);

}  // namespace movra
