// The tables that say how long a GOP is when the next cut, or the end of the look-ahead, lies beyond its limit.
#pragma once

namespace movra {

// `distance` is the number of frames up to that point: 13..36 for the automatic GOP, and 1..72 for a fixed one.
int auto_gop_lengths(int distance, int b_pictures, bool closed, int limit);
int limit_by_table(int distance, int b_pictures, int limit, bool closed_gops_flag);

// Shortens a long GOP that follows one of six to nine pictures.
int limit_by_mode(int length, int b_pictures, bool closed, int previous_length);

}  // namespace movra
