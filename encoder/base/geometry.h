// The sizes of the coded picture. Planes have no row gaps: a plane's width is its stride.
#pragma once

#include <array>
#include <cstdint>

namespace movra {

// The values are those of chroma_format in the sequence extension.
enum class ChromaFormat { yuv420 = 1, yuv422, yuv444 };

// Planes are numbered Y, Cb, Cr.
inline constexpr int plane_count = 3;
inline constexpr std::array<uint8_t, plane_count> black = {16, 128, 128};

// A luma position, in samples.
struct Position {
    int x = 0;
    int y = 0;
    bool operator==(const Position&) const = default;
};

struct Geometry {
    Geometry() = default;

    // The width is a multiple of 16. The height is rounded up to one: 1,080 lines are coded as 1,088.
    constexpr Geometry(int width, int height, ChromaFormat format)
        : chroma_format(format), frame_width(width), frame_height((height + 15) / 16 * 16), source_height(height) {}

    constexpr int plane_width(int plane) const { return plane ? half_width : frame_width; }
    constexpr int plane_height(int plane) const { return plane ? chroma_height : frame_height; }
    constexpr int plane_size(int plane) const { return plane ? chroma_size : luma_size; }

    // Macroblocks are numbered in raster order, from 0.
    constexpr Position mb_position(int index) const { return {index % mb_width * 16, index / mb_width * 16}; }
    // Where the macroblock at that position begins in a plane.
    constexpr int mb_offset(int plane, Position at) const {
        return plane ? at.y / 16 * mb_chroma_height * half_width + at.x / 2 : at.y * frame_width + at.x;
    }

    ChromaFormat chroma_format = ChromaFormat::yuv420;
    int frame_width = 0;
    int frame_height = 0;
    int source_height = 0;
    int half_width = frame_width / 2;
    int chroma_height = chroma_format == ChromaFormat::yuv420 ? frame_height / 2 : frame_height;
    int luma_size = frame_width * frame_height;
    int chroma_size = half_width * chroma_height;

    int mb_width = frame_width / 16;
    int mb_height = frame_height / 16;
    int mb_count = mb_width * mb_height;
    int mb_chroma_height = chroma_format == ChromaFormat::yuv420 ? 8 : 16;
    int last_mb_x = frame_width - 16;  // the largest position at which a 16 x 16 block lies inside the picture
    int last_mb_y = frame_height - 16;
};

}  // namespace movra
