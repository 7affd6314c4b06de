// The output file: GOP after GOP, each with its headers and its pictures in coding order.
#pragma once

#include <span>

#include "encoder/base/record_stream.h"
#include "encoder/base/thread_context.h"

namespace movra {

// A failed write throws a Failure.
struct StreamWriter {
    explicit StreamWriter(platform::RecordFile& output);

    RecordWriter records;
    int64_t stream_bits = 0;
};

void stream_write_gop(StreamWriter& stream, const BitWriter& headers, std::span<const PictureJob> pictures);
void finish_stream(StreamWriter& stream, bool seq_end_code_flag);

}  // namespace movra
