// The prefix code of the lossless copy, for groups of four differences of -255..255. The largest magnitude of a group
// gives its class. Behind the class's prefix come four sign bits and four magnitudes, all of one width; but a group of
// zeros has nothing more, and one of -1, 0 and 1 has a ternary number.
#pragma once

#include <cstdint>
#include <span>

#include "encoder/base/record_stream.h"

namespace movra {

// The number of differences is a multiple of four.
void lls_encode_groups(std::span<const int16_t> differences, BitWriter& bits);
void lls_decode_groups(RecordReader& bits, std::span<int16_t> differences);

}  // namespace movra
