/*
 * Checks that text too wide for its field turns into asterisks, and that converting a real to an
 * integer is defined even for NAN and values out of range.
 */
#include "encoder/base/fields.h"

#include <gtest/gtest.h>

#include "encoder/base/numbers.h"

namespace movra {
namespace {

TEST(Fields, OverflowToAsterisks) {
    EXPECT_EQ(integer_field(1234, 6), "  1234");
    EXPECT_EQ(integer_text(1234567, 6), "******");
    EXPECT_EQ(fixed_text(25, 8, 3), "25.000");
    EXPECT_EQ(fixed_text(1e300, 6, 1), "******");
    EXPECT_EQ(format_hms(83), " 0:01:23");
    // Just the hours overflow, so minutes and seconds stay readable.
    EXPECT_EQ(format_hms(100 * 3600 + 61), "**:01:01");
}

TEST(Numbers, EveryRealHasAnInteger) {
    EXPECT_EQ(nint(2.5f), 3);
    EXPECT_EQ(nint(-2.5), -3);
    EXPECT_EQ(truncated(-2.9), -2);
    EXPECT_EQ(nint(NAN), 0);
    EXPECT_EQ(nint(2147483648.0f), INT32_MAX);
    EXPECT_EQ(truncated<int64_t>(-INFINITY), INT64_MIN);
}

}  // namespace
}  // namespace movra
