/*
 * Compares the tables built for closed, open and impossible GOPs with expected ones, then runs the
 * pulldown pattern over two GOPs that share one state, so the order of those two calls matters.
 */
#include "encoder/rate/gop_tables.h"

#include <gmock/gmock.h>

#include <span>

#include "encoder/rate/pulldown.h"
#include "tests/encoder/fixtures.h"

namespace movra {
namespace {

using testing::ElementsAre;

TEST(GopTables, ClosedAndOpenGopsHaveTheirLayouts) {
    const struct {
        bool closed;
        int b_pictures;
        std::string types;
        std::vector<int> numbers;  // gop_order of a closed GOP, gop_display_offset of an open one
    } cases[] = {
        {true, 2, "I", {1}},
        {true, 3, "IP", {1, 2}},
        {true, 1, "IPBP", {1, 2, 4, 3}},
        {true, 2, "IBPBBPBBPBBPBBP", {1, 3, 2, 6, 4, 5, 9, 7, 8, 12, 10, 11, 15, 13, 14}},
        {true, 3, "IBBPBBPBBBPBBBP", {1, 4, 2, 3, 7, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14}},
        {false, 2, "I", {0}},
        {false, 0, "IPP", {0, 1, 2}},
        {false, 1, "IBP", {1, 0, 2}},
        {false, 2, "IBPB", {1, 0, 3, 2}},
        {false, 2, "IBBPBBPBBPBPB", {2, 0, 1, 5, 3, 4, 8, 6, 7, 10, 9, 12, 11}},
        {false, 3, "IBBPBBPBBPBBB", {2, 0, 1, 5, 3, 4, 8, 6, 7, 12, 9, 10, 11}},
    };
    for (const auto& [closed, b_pictures, types, numbers] : cases) {
        GopTables expected;
        expected.length = static_cast<int>(types.size());
        for (int k = 0; k < expected.length; ++k) {
            expected.gop_order[k] = closed ? numbers[k] : k + 1;
            expected.gop_type[k] = type_of(types[k]);
            expected.gop_display_offset[k] = closed ? k : numbers[k];
        }
        EXPECT_TRUE(build_gop_tables({expected.length, b_pictures, closed}) == expected) << types;
    }
}

TEST(GopTables, ImpossibleGopsGiveEmptyTables) {
    for (const GopDecision decision : {GopDecision{15, 4}, {15, -1}, {37, 2}, {0, 2, true}}) {
        EXPECT_TRUE(build_gop_tables(decision) == GopTables{});
    }
}

TEST(Pulldown, ThePatternRunsOnAcrossGops) {
    PulldownState state;
    const GopPulldown first = pulldown_flags(state, 15), second = pulldown_flags(state, 4);
    EXPECT_THAT(std::span(first.picture_pulldown_flags).first(5), ElementsAre(3, 0, 2, 1, 3));
    EXPECT_EQ(first.gop_start_field_count, 0);
    // Fifteen pictures stop three into a round of four, so this GOP opens with the fourth flag, 1;
    // entries past its four pictures stay 0.
    EXPECT_THAT(std::span(second.picture_pulldown_flags).first(6), ElementsAre(1, 3, 0, 2, 0, 0));
    // Three rounds of 3 + 2 + 3 + 2 fields make 30, and the last three pictures add 8.
    EXPECT_EQ(second.gop_start_field_count, 38);
}

}  // namespace
}  // namespace movra
