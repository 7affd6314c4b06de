// Built into a program that has neither library beside it.
#include <gtest/gtest.h>

#include "tests/encoder/input/opened_source.h"

namespace movra {
namespace {

TEST(Source, SaysWhichLibraryIsMissing) {
    EXPECT_EQ(test::status_of([] { test::OpenedSource().open("a.avs"); }), StatusCode::no_frame_server);
    EXPECT_EQ(test::status_of([] { test::OpenedSource().open("a.d2v"); }), StatusCode::no_decoder);
}

}  // namespace
}  // namespace movra
