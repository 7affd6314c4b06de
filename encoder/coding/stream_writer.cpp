#include "encoder/coding/stream_writer.h"

#include "encoder/coding/headers.h"

namespace movra {
namespace {

constexpr size_t stream_record_size = 8192;

void write(StreamWriter& stream, const BitWriter& bits) {
    stream.records.write(bits.bytes());
    stream.stream_bits += 8 * bits.byte_count();
}

}  // namespace

StreamWriter::StreamWriter(platform::RecordFile& output)
    : records(output, stream_record_size, StatusCode::output_write_failed) {}

void stream_write_gop(StreamWriter& stream, const BitWriter& headers, std::span<const PictureJob> pictures) {
    write(stream, headers);
    for (const PictureJob& picture : pictures) write(stream, picture.context->coded_picture);
}

void finish_stream(StreamWriter& stream, bool seq_end_code_flag) {
    BitWriter end;
    if (seq_end_code_flag) put_sequence_end_code(end);
    write(stream, end);
    stream.records.flush_unpadded();
}

}  // namespace movra
