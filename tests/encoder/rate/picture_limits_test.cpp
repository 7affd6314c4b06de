#include "encoder/rate/picture_limits.h"

#include <gmock/gmock.h>

#include <numeric>

#include "encoder/rate/anchor_window.h"
#include "tests/encoder/rate/rate_fixtures.h"

namespace movra {
namespace {

using testing::ElementsAre;
using testing::Optional;

TEST(PictureLimits, ShareTheBufferInTheTightestWindow) {
    const struct {
        std::string types;
        std::vector<int> bytes;
        int gop_ratio_index;
        std::vector<int> limits;
    } cases[] = {
        {"IP", {100'000, 300'000}, 10, {57'344, 172'032}},
        // Weights 11,000, 18,000 and 1,000, then 3,000.
        {"IPBB", {10'000, 10'000, 2500, 7500}, 1, {78'848, 129'024, 7645, 21'504}},
        // The last P picture weighs 110,000, and the one before it 18,400 instead of 11,500.
        {"IPP", {10'000, 10'000, 100'000}, 32, {112'139, 32'870, 196'505}},
        {"IB", {0, 0}, 1, {9'999'999, 9'999'999}},
    };
    for (const auto& [types, bytes, gop_ratio_index, limits] : cases) {
        const GopSize gop = {static_cast<int>(types.size()), 8 * std::accumulate(bytes.begin(), bytes.end(), 0), 1,
                             gop_ratio_index, 0};
        const int64_t planned[] = {gop.gop_pass1_bits};
        EXPECT_EQ(limit_picture_bits({pictures(types, bytes), {gop}}, MpegLevel::main, planned), limits) << types;
    }
}

// Noise that fell into the dead zone in the first pass, and a GOP planned at three times its first-pass size: in the
// proportions of these sizes, the P picture would have 36,240 bytes, a fraction of what it takes at the second pass's
// finer step. There no share is less than a third of the buffer, 76,458 bytes.
TEST(PictureLimits, AGopPlannedFarFinerThanTheFirstPassGivesNoPictureLessThanAThird) {
    const std::vector<PictureSize> sizes = pictures("IBBP", {78'000, 1000, 1000, 14'000});
    const GopSize gop = {4, 8 * 94'000, 1, 10, 0};
    for (const auto& [growth, limits] : {std::pair{1, std::vector{193'135, 2903, 2903, 36'240}},
                                         std::pair{3, std::vector{193'135, 76'458, 76'458, 76'458}}}) {
        const int64_t planned[] = {growth * int64_t{gop.gop_pass1_bits}};
        EXPECT_EQ(limit_picture_bits({sizes, {gop}}, MpegLevel::main, planned), limits) << growth;
    }
}

TEST(AnchorWindow, ShrinksTheWindowsThatDontFit) {
    const auto limits = [](std::string_view types, const std::vector<int>& bytes) {
        return anchor_window_limits({}, pictures(types, bytes), 2000);
    };
    EXPECT_EQ(limits("IPBP", {900, 900, 200, 1100}), std::nullopt);
    EXPECT_THAT(limits("IPP", {1010, 1010, 50}), Optional(ElementsAre(989, 999, 50)));
    EXPECT_THAT(limits("IPB", {810, 810, 410}), Optional(ElementsAre(777, 792, 404)));
    EXPECT_THAT(limits("IPP", {50, 1005, 1005}), Optional(ElementsAre(50, 994, 994)));
    EXPECT_THAT(limits("IPPB", {50, 810, 810, 390}), Optional(ElementsAre(50, 810, 801, 388)));
}

TEST(AnchorWindow, TheAnchorOfTheGopBeforeStaysAsItIs) {
    const std::vector<PictureSize> open_gop = pictures("IB", {810, 210});
    AnchorWindow window;
    EXPECT_EQ(anchor_window_limits(window, open_gop, 2000), std::nullopt);

    commit_anchor_window(window, pictures("IPB", {10, 1000, 10}));
    EXPECT_THAT(anchor_window_limits(window, open_gop, 2000), Optional(ElementsAre(793, 207)));

    commit_anchor_window(window, pictures("IP", {10, 2001}));
    EXPECT_EQ(anchor_window_limits(window, open_gop, 2000), std::nullopt) << "no limit could help";
}

}  // namespace
}  // namespace movra
