// The frame sizes that a script can be made for, each at three levels of overscan.
#pragma once

#include <array>
#include <optional>

namespace zorbel {

enum class OverscanLevel { None, OneBlock, TwoBlocks };

struct FrameSize {
    const char* caption;
    const char* hint;
};

inline constexpr std::array<FrameSize, 6> frame_sizes = {{
    {"352 X 240 NTSC", "1/4 DVD also known as VCD"},
    {"352 X 480 NTSC", "1/2 DVD"},
    {"720 X 480 NTSC", "DVD"},
    {"352 X 288 PAL", "1/4 DVD also known as VCD"},
    {"352 X 576 PAL", "1/2 DVD"},
    {"720 X 576 PAL", "DVD"},
}};

// The picture is resized, and then borders on all four sides make up the frame size again.
struct ResizeRow {
    int button;  // the number in the name of its radio button
    OverscanLevel level;
    int width, height;
    int side_border = 0, top_border = 0;
};

// For each level, the frame sizes in the order above.
inline constexpr std::array<ResizeRow, 18> ResizeTable = {{
    {12, OverscanLevel::None, 352, 240},
    {13, OverscanLevel::None, 352, 480},
    {14, OverscanLevel::None, 720, 480},
    {15, OverscanLevel::None, 352, 288},
    {16, OverscanLevel::None, 352, 576},
    {17, OverscanLevel::None, 720, 576},
    {18, OverscanLevel::OneBlock, 336, 224, 8, 8},
    {19, OverscanLevel::OneBlock, 336, 464, 8, 8},
    {20, OverscanLevel::OneBlock, 688, 464, 16, 8},
    {21, OverscanLevel::OneBlock, 336, 272, 8, 8},
    {22, OverscanLevel::OneBlock, 336, 560, 8, 8},
    {23, OverscanLevel::OneBlock, 688, 560, 16, 8},
    {24, OverscanLevel::TwoBlocks, 304, 208, 24, 16},
    {25, OverscanLevel::TwoBlocks, 320, 448, 16, 16},
    {26, OverscanLevel::TwoBlocks, 656, 448, 32, 16},
    {27, OverscanLevel::TwoBlocks, 320, 256, 16, 16},
    {28, OverscanLevel::TwoBlocks, 320, 528, 16, 24},
    {29, OverscanLevel::TwoBlocks, 672, 544, 24, 16},
}};

// Nothing stands for "No Resize".
using ResizeTarget = std::optional<ResizeRow>;

}  // namespace zorbel
