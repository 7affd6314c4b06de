#include "encoder/input/picture_borders.h"

#include <gtest/gtest.h>

#include <climits>

namespace movra {
namespace {

// The rows of a plane of 16 lines after the shift and the masks: its own as a, b, c..., and those of the fill as dots.
std::string rows_after(const ShiftAndMask& how, const Geometry& size, int plane) {
    Picture picture(size);
    const int width = size.plane_width(plane);
    for (int i = 0; i < size.plane_size(plane); ++i) picture[plane][i] = 'a' + i / width;
    shift_and_mask_picture(picture, size, how);
    std::string rows;
    for (int i = width - 1; i < size.plane_size(plane); i += width)
        rows += picture[plane][i] == how.mask_fill[plane] ? '.' : picture[plane][i];
    return rows;
}

TEST(PictureBorders, ShiftsAndThenMasks) {
    const struct {
        ShiftAndMask how;
        const char* luma;
        const char* chroma;
    } cases[] = {
        {{0, 0, 0}, "abcdefghijklmnop", "abcdefgh"},
        {{4, 2, 0}, "..ghijklmnop....", ".defgh.."},
        {{-3, 0, 4, {1, 2, 3}}, "...abcdefghi....", ".abcde.."},
        {{16, 0, 0}, "................", "........"},
        {{INT_MIN, 0, 0}, "................", "........"},
        {{0, INT_MAX, 99}, "................", "........"},
    };
    for (const auto& [how, luma, chroma] : cases) {
        EXPECT_EQ(rows_after(how, {16, 16, ChromaFormat::yuv420}, 0), luma);
        EXPECT_EQ(rows_after(how, {16, 16, ChromaFormat::yuv420}, 1), chroma);
        EXPECT_EQ(rows_after(how, {16, 16, ChromaFormat::yuv422}, 2), luma);
    }
    // As with 1,080 lines, the bottom is that of the rows shown.
    EXPECT_EQ(rows_after({0, 0, 2}, {16, 8, ChromaFormat::yuv420}, 0), "abcdef..........");
    EXPECT_EQ(rows_after({-2, 0, 0}, {16, 8, ChromaFormat::yuv420}, 1), ".abccccc");
}

}  // namespace
}  // namespace movra
