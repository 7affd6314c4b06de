#include "encoder/coding/stream_writer.h"

#include <utility>

#include "encoder/coding/headers.h"

namespace movra {
namespace {

constexpr size_t stream_record_size = 8192;

// Rethrows the failure of the GOP written before.
void wait_for_writing(StreamWriter& stream) {
    if (stream.writing) stream.writing->wait();
}

}  // namespace

StreamWriter::StreamWriter(platform::RecordFile& output, Workers& workers)
    : records(output, stream_record_size, StatusCode::output_write_failed), workers(workers) {}

// On the loop's thread, writing took 0.25 ms of each GOP at 4,000 kbit/s, between two GOPs, with the pool idle. It
// wakes no thread: the first that comes free from the next GOP's pictures writes it, or else the loop's thread, before
// it hands over the GOP after.
void stream_write_gop(StreamWriter& stream, BitWriter& headers, std::span<const PictureJob> pictures) {
    wait_for_writing(stream);
    stream.gop_bytes.resize(pictures.size() + 1);
    std::swap(stream.gop_bytes[0], headers);
    for (size_t i = 0; i < pictures.size(); ++i) std::swap(stream.gop_bytes[i + 1], pictures[i].context->coded_picture);
    headers.clear();
    for (const PictureJob& picture : pictures) picture.context->coded_picture.clear();
    for (const BitWriter& bytes : stream.gop_bytes) stream.stream_bits += 8 * bytes.byte_count();
    stream.writing.emplace(
        stream.workers, Urgency::output, 1,
        [&stream](int) {
            for (const BitWriter& bytes : stream.gop_bytes) stream.records.write(bytes.bytes());
        },
        Waking::none);
}

void finish_stream(StreamWriter& stream, bool seq_end_code_flag) {
    wait_for_writing(stream);
    BitWriter end;
    if (seq_end_code_flag) put_sequence_end_code(end);
    stream.records.write(end.bytes());
    stream.stream_bits += 8 * end.byte_count();
    stream.records.flush_unpadded();
}

}  // namespace movra
