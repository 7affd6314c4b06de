// The output file: GOP after GOP, each with its headers and its pictures in coding order.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "encoder/base/record_stream.h"
#include "encoder/base/thread_context.h"
#include "encoder/base/workers.h"

namespace movra {

// A failed write throws a Failure.
struct StreamWriter {
    StreamWriter(platform::RecordFile& output, Workers& workers);

    RecordWriter records;
    Workers& workers;
    int64_t stream_bits = 0;           // of the GOPs handed over, written or not
    std::vector<BitWriter> gop_bytes;  // of the GOP being written: its headers, then its pictures
    std::optional<Batch> writing;      // last, so that it ends before what it writes
};

// Takes the GOP's headers and pictures out of their writers, which it leaves empty, and writes them while the GOP after
// is coded, in turn with the GOPs before. Their bits count at once.
void stream_write_gop(StreamWriter& stream, BitWriter& headers, std::span<const PictureJob> pictures);
void finish_stream(StreamWriter& stream, bool seq_end_code_flag);

}  // namespace movra
