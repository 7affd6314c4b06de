/*
 * Checks which frame numbers come out of chapter text at 30000/1001 frames a second, and how an
 * unreadable line is reported.
 */
#include "encoder/app/chapter_file.h"

#include <gmock/gmock.h>

#include "encoder/base/status.h"
#include "platform/text_file.h"

namespace movra {
namespace {

std::set<int> chapters(std::string_view text) {
    return read_chapter_lines(platform::split_lines(text), 30000.0 / 1001);
}

TEST(ChapterFile, ReadsItsThreeForms) {
    // 3600 s is frame 107892.1 and 70.52 s is frame 2113.49, which become 107892 and 2113. The
    // blank line and the NAME line add nothing.
    EXPECT_THAT(chapters(" 250 \r\n\r\n01:00:00.000\r\nCHAPTER02=00:01:10.520\r\nCHAPTER02NAME=Part 2: 1=1\r\n"),
                testing::ElementsAre(250, 2113, 107892));
    // A number too large for an int ends at the largest int.
    EXPECT_THAT(chapters("99999999999:00:1e38"), testing::ElementsAre(std::numeric_limits<int>::max()));
}

TEST(ChapterFile, NamesTheLineThatItCannotRead) {
    for (const std::string line : {"ten", "12.5", "01:30", "00:00:00:12", "CHAPTER01", "CHAPTER01=", "::"}) {
        try {
            chapters("0\n" + line);
            ADD_FAILURE() << line;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), "can't process chapter file: line 2");
        }
    }
}

}  // namespace
}  // namespace movra
