// The arithmetic of positions and motion vectors.
#pragma once

#include <cstdint>

#include "encoder/base/geometry.h"
#include "encoder/base/thread_context.h"

namespace movra {

constexpr MotionVector motion_vector(int x, int y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

constexpr Position displaced(Position at, MotionVector fullpel) { return {at.x + fullpel.x, at.y + fullpel.y}; }

constexpr MotionVector doubled(MotionVector vector) { return motion_vector(2 * vector.x, 2 * vector.y); }

// Toward zero.
constexpr MotionVector halved(MotionVector vector) { return motion_vector(vector.x / 2, vector.y / 2); }

// Whether the whole 16 x 16 block at that position lies inside the picture.
constexpr bool is_inside(const Geometry& geometry, Position at) {
    return static_cast<unsigned>(at.x) <= static_cast<unsigned>(geometry.last_mb_x) &&
           static_cast<unsigned>(at.y) <= static_cast<unsigned>(geometry.last_mb_y);
}

// Whether every sample that the half-pel vector needs for the macroblock at that position lies inside the picture.
constexpr bool stays_inside(const Geometry& geometry, Position at, MotionVector vector) {
    const int x = 2 * at.x + vector.x, y = 2 * at.y + vector.y;
    return x >= 0 && y >= 0 && x <= 2 * geometry.last_mb_x && y <= 2 * geometry.last_mb_y;
}

}  // namespace movra
