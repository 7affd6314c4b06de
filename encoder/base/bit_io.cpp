/*
 * Grows the buffer to one and a half times the bytes needed plus 256, so that repeated appends
 * seldom reallocate.
 */
#include "encoder/base/bit_io.h"

#include <algorithm>

namespace movra {

void BitWriter::append(std::span<const uint8_t> bytes) {
    align_bits();
    if (byte_pos_ + bytes.size() > buffer_.size()) grow(bytes.size());
    std::ranges::copy(bytes, buffer_.begin() + byte_pos_);
    byte_pos_ += bytes.size();
}

void BitWriter::grow(size_t room) { buffer_.resize((byte_pos_ + room) * 3 / 2 + 256); }

}  // namespace movra
