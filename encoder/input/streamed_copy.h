// Rows copied with stores that go past the caches, for a destination that nothing reads again before it would have
// left them anyway.
#pragma once

#include <cstdint>

namespace movra {

// Gives what a copy row by row gives, and the other threads see all of it once this returns.
void copy_rows_streamed(uint8_t* into, int into_pitch, const uint8_t* from, int from_pitch, int row_size, int rows);

}  // namespace movra
