// The pass database carries the first pass's GOPs to the second: for each a header, then its pictures' records.
#pragma once

#include <span>

#include "encoder/base/record_stream.h"
#include "encoder/base/settings.h"
#include "encoder/input/frame_ring.h"
#include "encoder/passes/gop.h"

namespace movra {

RecordWriter dbs_writer(platform::RecordFile& file);
RecordReader dbs_reader(const platform::RecordFile& file);

// Of a coded GOP whose contexts hold their side_info_records.
void dbs_write_gop(RecordWriter& dbs, const EncSettings& settings, const Gop& gop);

// Restores the structure of the GOP that starts at `gop.first_picture`, and its pictures' decisions into the contexts
// and the ring's records. What no first pass with these settings can have written is a read error.
void dbs_read_gop(RecordReader& dbs, const EncSettings& settings, Gop& gop, FrameRing& ring,
                  std::span<ThreadContext> contexts);

}  // namespace movra
