// A continuous stream of bits kept in a file of fixed-size records: the output, the pass database, the lossless copy.
// A write or read that fails throws a Failure with the status code given at construction.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "encoder/base/bit_io.h"
#include "encoder/base/status.h"
#include "platform/record_file.h"

namespace movra {

class RecordWriter {
public:
    RecordWriter(platform::RecordFile& file, size_t record_size, StatusCode on_failure);

    void write(std::span<const uint8_t> bytes);

    // Ends a file that is read back: the last record goes out whole and twice, since the reader stays a record ahead.
    void flush_twice();

    // Ends a file with its last byte.
    void flush_unpadded();

    // Of the record being filled, from 1.
    int64_t record_number() const { return record_number_; }

private:
    void put(std::span<const uint8_t> bytes);

    platform::RecordFile& file_;
    StatusCode on_failure_;
    std::vector<uint8_t> record_;
    size_t fill_ = 0;
    int64_t record_number_ = 1;
};

// Reads through a window of two records, so that a field never has to be joined across a record boundary.
class RecordReader {
public:
    // Primes the window with the first two records.
    RecordReader(const platform::RecordFile& file, size_t record_size, StatusCode on_failure);

    // 1 to 32 bits.
    uint32_t peekbits(int count) const { return bits_at(window_.data(), bits_used_, count); }

    // The next 57 bits at least, from the top of the word down.
    uint64_t peek_word() const { return word_at(window_.data(), bits_used_); }

    uint32_t getbits(int count) {
        const uint32_t value = peekbits(count);
        skipbits(count);
        return value;
    }

    void skipbits(int count) {
        bits_used_ += count;
        if (bits_used_ > 8 * record_size_) [[unlikely]]
            advance_window();
    }

    void align_bits() { skipbits(static_cast<int>(-bits_used_ % 8)); }

private:
    void advance_window();
    void read_into_half(int half);

    const platform::RecordFile& file_;
    StatusCode on_failure_;
    size_t record_size_;
    std::vector<uint8_t> window_;
    size_t bits_used_ = 0;
    int64_t next_record_ = 1;
};

}  // namespace movra
