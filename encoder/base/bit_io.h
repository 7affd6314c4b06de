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
        byte_pos_ += put_word(buffer_.data() + byte_pos_, pending_, bit_pos_, value, count);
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
    friend class BitRun;

    // Returns the number of bytes that it completes.
    static size_t put_word(uint8_t* at, uint64_t& pending, size_t& bit_pos, uint64_t value, int count) {
        // Storing the whole word every time is cheaper than a branch on whether a byte is complete.
        pending = pending << count | value;
        const size_t pending_bits = bit_pos + count;
        const uint64_t big_endian = __builtin_bswap64(pending << (64 - pending_bits));
        std::memcpy(at, &big_endian, sizeof big_endian);
        bit_pos = pending_bits % 8;
        return pending_bits / 8;
    }

    void grow(size_t room);

    std::vector<uint8_t> buffer_;
    size_t byte_pos_ = 0;
    size_t bit_pos_ = 0;
    uint64_t pending_ = 0;  // its low bit_pos_ bits are those of the incomplete byte
};

// Many codes in a row into a writer, for which it makes room once. It keeps the writer's state to itself until it
// ends, so that the stores of the bytes can't make the compiler read the state again for every code.
class BitRun {
public:
    // `room`: the bytes that all the codes take, at most.
    BitRun(BitWriter& writer, size_t room) : writer_(writer) {
        if (writer.byte_pos_ + room + sizeof(uint64_t) > writer.buffer_.size()) writer.grow(room + sizeof(uint64_t));
        at_ = writer.buffer_.data() + writer.byte_pos_;
        pending_ = writer.pending_;
        bit_pos_ = writer.bit_pos_;
    }
    ~BitRun() {
        writer_.byte_pos_ = at_ - writer_.buffer_.data();
        writer_.pending_ = pending_;
        writer_.bit_pos_ = bit_pos_;
    }
    BitRun(const BitRun&) = delete;
    BitRun& operator=(const BitRun&) = delete;

    void putbits(uint32_t value, int count) { put_long_bits(value, count); }
    void put_long_bits(uint64_t value, int count) { at_ += BitWriter::put_word(at_, pending_, bit_pos_, value, count); }

private:
    BitWriter& writer_;
    uint8_t* at_;
    uint64_t pending_;
    size_t bit_pos_;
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
