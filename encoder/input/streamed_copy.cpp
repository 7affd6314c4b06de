#include "encoder/input/streamed_copy.h"

#include <emmintrin.h>

#include <cstring>

namespace movra {
namespace {

bool is_aligned(const uint8_t* at, uintptr_t bytes) { return reinterpret_cast<uintptr_t>(at) % bytes == 0; }

// A slot's chroma row of an odd number of 8-sample groups starts 8 past a 16-byte boundary, so its ends go 8 at a time.
// Only the bytes of a row that ends off an 8-byte boundary are stored through the caches.
void stream_row(uint8_t* into, const uint8_t* from, int row_size) {
    uint8_t* const end = into + row_size;
    const auto stream_8 = [&] {
        long long samples;
        std::memcpy(&samples, from, 8);
        _mm_stream_si64(reinterpret_cast<long long*>(into), samples);
        into += 8, from += 8;
    };
    while (into < end && !is_aligned(into, 8)) *into++ = *from++;
    if (end - into >= 8 && !is_aligned(into, 16)) stream_8();
    for (; end - into >= 16; into += 16, from += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(into), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    if (end - into >= 8) stream_8();
    while (into < end) *into++ = *from++;
}

}  // namespace

void copy_rows_streamed(uint8_t* into, int into_pitch, const uint8_t* from, int from_pitch, int row_size, int rows) {
    for (int row = 0; row < rows; ++row) stream_row(into + row * into_pitch, from + row * from_pitch, row_size);
    // Streamed stores are weakly ordered: they are done before the slot goes to the threads that code it.
    _mm_sfence();
}

}  // namespace movra
