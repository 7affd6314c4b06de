#include "encoder/input/gop_lengths.h"

#include <algorithm>
#include <span>

namespace movra {
namespace {

// The length for every distance above that of the step before, up to its own.
struct Step {
    int distance;
    int length;
};

int length_for(int distance, std::span<const Step> steps) {
    return std::ranges::lower_bound(steps, std::min(distance, steps.back().distance), {}, &Step::distance)->length;
}

constexpr Step auto_one_b[] = {{16, 8}, {20, 10}, {24, 12}, {30, 14}, {36, 18}};
constexpr Step auto_more_b[] = {{18, 9}, {24, 12}, {30, 15}, {36, 18}};

// clang-format off
constexpr Step open_one_b[] = {
    {4, 2}, {8, 4}, {12, 6}, {16, 8}, {20, 10}, {24, 12}, {30, 14}, {34, 16}, {38, 18},
    {42, 20}, {46, 22}, {50, 24}, {54, 26}, {58, 28}, {62, 30}, {66, 32}, {70, 34}, {72, 36}};
constexpr Step closed_one_b[] = {
    {4, 2}, {8, 5}, {12, 7}, {16, 9}, {20, 11}, {24, 13}, {30, 15}, {34, 17}, {38, 19},
    {42, 21}, {46, 23}, {50, 25}, {54, 27}, {58, 29}, {62, 31}, {66, 33}, {72, 35}};
constexpr Step two_b[] = {
    {8, 3}, {12, 6}, {18, 9}, {24, 12}, {30, 15}, {36, 18}, {42, 21}, {48, 24}, {54, 27}, {60, 30}, {66, 33}, {72, 36}};
// clang-format on

// Beyond their end, three B pictures take the lengths of two.
constexpr Step open_three_b[] = {{5, 2}, {8, 4}};
constexpr Step closed_three_b[] = {{8, 4}};

int fixed_gop_lengths(int distance, int b_pictures, bool closed) {
    constexpr int longest_unsplit = 3;
    if (distance <= longest_unsplit) return distance;
    if (b_pictures == 0) return (distance + 1) / 2;
    if (b_pictures == 1) return closed ? length_for(distance, closed_one_b) : length_for(distance, open_one_b);
    if (b_pictures == 2 || distance > closed_three_b[0].distance) return length_for(distance, two_b);
    return closed ? length_for(distance, closed_three_b) : length_for(distance, open_three_b);
}

struct ShortGopRule {
    int previous_length;
    int from_length;
    int open[4];  // the new length, by the number of B pictures
    int closed[4];
};

constexpr ShortGopRule short_gop_rule[] = {
    {6, 18, {17, 16, 15, 17}, {17, 17, 16, 17}},
    {7, 17, {16, 16, 15, 16}, {16, 15, 16, 16}},
    {8, 16, {15, 14, 15, 15}, {15, 15, 13, 15}},
    {9, 15, {14, 14, 12, 14}, {14, 13, 13, 13}},
};

}  // namespace

int auto_gop_lengths(int distance, int b_pictures, bool closed, int limit) {
    if (b_pictures != 1) return std::min(length_for(distance, auto_more_b), limit);
    // To end on an anchor, a closed GOP needs an odd length and an open one an even length.
    const int length = length_for(distance, auto_one_b) + closed;
    return length > limit ? limit - (length - limit) % 2 : length;
}

int limit_by_table(int distance, int b_pictures, int limit, bool closed_gops_flag) {
    return std::min(fixed_gop_lengths(distance, b_pictures, closed_gops_flag), limit);
}

int limit_by_mode(int length, int b_pictures, bool closed, int previous_length) {
    const auto rule = std::ranges::find(short_gop_rule, previous_length, &ShortGopRule::previous_length);
    if (rule == std::end(short_gop_rule) || length < rule->from_length) return length;
    return (closed ? rule->closed : rule->open)[b_pictures];
}

}  // namespace movra
