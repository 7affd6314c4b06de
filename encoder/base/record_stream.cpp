/*
 * Cuts a byte stream into fixed-size records on the way out and, on the way in, slides a
 * two-record window over them.
 */
#include "encoder/base/record_stream.h"

#include <algorithm>

namespace movra {

RecordWriter::RecordWriter(platform::RecordFile& file, size_t record_size, StatusCode on_failure)
    : file_(file), on_failure_(on_failure), record_(record_size) {}

void RecordWriter::write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const size_t count = std::min(bytes.size(), record_.size() - fill_);
        std::copy_n(bytes.begin(), count, record_.begin() + fill_);
        bytes = bytes.subspan(count);
        fill_ += count;
        // A partial record waits here for the next call; an exactly full one is put at once, so
        // fill_ stays below the record size between calls.
        if (fill_ < record_.size()) break;
        put(record_);
        fill_ = 0;
        ++record_number_;
    }
}

void RecordWriter::flush_twice() {
    // Bytes past fill_ are left over from the record before, or zero in the first.
    put(record_);
    put(record_);
}

void RecordWriter::flush_unpadded() { put(std::span(record_).first(fill_)); }

void RecordWriter::put(std::span<const uint8_t> bytes) {
    if (!file_.append(bytes)) throw Failure{on_failure_};
}

RecordReader::RecordReader(const platform::RecordFile& file, size_t record_size, StatusCode on_failure)
    : file_(file), on_failure_(on_failure), record_size_(record_size), window_(2 * record_size) {
    read_into_half(0);
    read_into_half(1);
}

void RecordReader::advance_window() {
    std::copy_n(window_.begin() + record_size_, record_size_, window_.begin());
    read_into_half(1);
    // The slide moved each unread bit down by one record: with 2,048-byte records, position 16,390
    // becomes 6.
    bits_used_ -= 8 * record_size_;
}

void RecordReader::read_into_half(int half) {
    if (!file_.read(next_record_++, std::span(window_).subspan(half * record_size_, record_size_))) {
        throw Failure{on_failure_};
    }
}

}  // namespace movra
