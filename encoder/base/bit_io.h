// Bit streams in memory, most significant bit first.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace movra {

// Writes into a buffer that grows as needed; std::bad_alloc is its only failure.
class BitWriter {
public:
    // Appends the `count` bits of `value`, 1 to 32 of them. The value has no bits above these.
    void putbits(uint32_t value, int count) { put_long_bits(value, count); }

    // The same for up to 57 bits.
    void put_long_bits(uint64_t value, int count) {
        if (byte_pos_ + sizeof(uint64_t) > buffer_.size()) [[unlikely]]
            grow(sizeof(uint64_t));
        // Storing the whole word every time is cheaper than a branch on whether a byte is complete.
        const uint64_t pending = pending_ << count | value;
        const size_t pending_bits = bit_pos_ + count, at = byte_pos_;
        const uint64_t big_endian = __builtin_bswap64(pending << (64 - pending_bits));
        std::memcpy(buffer_.data() + at, &big_endian, sizeof big_endian);
        pending_ = pending;
        byte_pos_ = at + pending_bits / 8;
        bit_pos_ = pending_bits % 8;
    }

    // Zero bits up to the next byte boundary.
    void align_bits() {
        byte_pos_ += bit_pos_ > 0;
        bit_pos_ = 0;
    }

    // Whole bytes, from the next byte boundary on.
    void append(std::span<const uint8_t> bytes);

    // Starts again, keeping the storage.
    void clear() { byte_pos_ = bit_pos_ = 0; }

    // The complete bytes.
    size_t byte_count() const { return byte_pos_; }
    std::span<const uint8_t> bytes() const { return {buffer_.data(), byte_pos_}; }

private:
    void grow(size_t room);

    std::vector<uint8_t> buffer_;
    size_t byte_pos_ = 0;
    size_t bit_pos_ = 0;
    uint64_t pending_ = 0;  // its low bit_pos_ bits are those of the incomplete byte
};

// The bits that start `bit_offset` bits into `bytes`, from the top of a word down: at least 57, then zeros.
// Reads the eight bytes from that bit on.
inline uint64_t word_at(const uint8_t* bytes, size_t bit_offset) {
    uint64_t big_endian;
    std::memcpy(&big_endian, bytes + bit_offset / 8, sizeof big_endian);
    return __builtin_bswap64(big_endian) << bit_offset % 8;
}

// The first `count` of them, 1 to 32.
inline uint32_t bits_at(const uint8_t* bytes, size_t bit_offset, int count) {
    return static_cast<uint32_t>(word_at(bytes, bit_offset) >> (64 - count));
}

}  // namespace movra
