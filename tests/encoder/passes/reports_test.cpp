// What the passes tell the user.
#include <gmock/gmock.h>

#include <regex>

#include "tests/encoder/passes/encode.h"

namespace movra {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// Takes the value without a check of its own, so callers assert that the run succeeded before they
// read a file it wrote.
std::vector<std::string> lines_of(const Encode& encode, std::string_view name) {
    return platform::read_lines(encode.folder / name).value();
}

TEST(Reports, TheLogOfATwoPassRun) {
    // Frames 10 to 49 are 40 pictures, or 1.6 s at 25 fps. At 250 kbit/s that makes 50,000 bytes,
    // which divided by 1024 gives the 49 kB expected in the log.
    Encode encode({.frames = 50, .noise = 20}, "*BITRATE 250\n*GOP 10 2\n*FRAMES 10 49");
    ASSERT_EQ(encode.run(), StatusCode::success);
    // MatchesRegex has to match a whole line, indentation included, so bars, brackets and the star
    // are escaped, while an unescaped dot matches any character, a dot too.
    const std::string expected[] = {
        R"( {14}\| Movra - MPEG2 encoder - rel. 0.24.0.0 beta \|)",
        R"( {14}\| encoder settings \|)",
        R"( {14}\|  source stats  \|)",
        "nr. of frames in source:         50",
        "width\\*height:                    64x48",
        "fps:                             25.000",
        "frames to encode:                10 - 49",
        R"( {14}\| encoding - pass 1 \|)",
        R"(pass 1 encoding time: {12}0:00:[0-9][0-9] \([0-9]+\.[0-9][0-9] s\))",
        R"( {14}\| encoding - intermediate pass \|)",
        "bitrate set to:                  250 kb/s",
        "estimated output file length:    49 kB",
        R"( {14}\| encoding - pass 2 \|)",
        R"( {14}\| encoding stats \|)",
        "intra matrix used",
        "   8  16  19  22  26  27  29  34",
        "nr. of gops:          " + std::to_string(encode.gops.size()),
        "nr. of frames:        40",
        "bytes in bitstream:   " + std::to_string(encode.stream().size()),
        R"(average Quantizer:    [0-9]+\.[0-9][0-9][0-9])",
        "total elapsed time:   .*",
    };
    const std::vector<std::string> log = lines_of(encode, "log.txt");
    auto line = log.begin();
    for (const std::string& pattern : expected) {
        // Each search starts at the line matched last, so the patterns must occur in this order,
        // while lines that no pattern names may stand between them.
        line = std::find_if(line, log.end(), testing::Matches(testing::MatchesRegex(pattern)));
        ASSERT_NE(line, log.end()) << pattern;
    }
    EXPECT_EQ(encode.errors.str(), "");
    EXPECT_THAT(encode.display.texts[Control::pass_label], ElementsAre("pass 1", "intermediate", "pass 2"));
    // ElementsAre allows no further text, so this also shows that no warning reached the info
    // line.
    EXPECT_THAT(encode.display.texts[Control::info_line], ElementsAre(" bitrate set to       250"));
    EXPECT_EQ(encode.display.texts[Control::percentage].back(), "100%");
    EXPECT_EQ(encode.display.texts[Control::frame_count].back(), "40  frames");
}

TEST(Reports, TheFrameLogListsTheAcceptedPicturesAndTheSceneFileTheCuts) {
    Encode encode({.frames = 30, .noise = 40, .cuts = {17}},
                  "*CQ_MAXBITRATE 1\n*MAXBITRATE 150\n*FRAMELOG\n*SCENEFILE\n*PROGRESSIVE\n*GOP 9 2");
    ASSERT_EQ(encode.run(), StatusCode::success);
    const std::vector<std::string> lines = lines_of(encode, "framelog.txt");
    // Two lines come before the pictures. The exact total leaves one line for each of the 30
    // frames, so a picture that is coded again must not add a second.
    ASSERT_EQ(lines.size(), 2 + 30);
    char expected[64];
    std::snprintf(expected, sizeof expected, "     2    B%9d       P    0     zigzag",
                  test::decode_mpeg2(encode.stream()).coded[2].bytes);
    EXPECT_EQ(lines[2 + 2], expected);
    EXPECT_THAT(lines_of(encode, "out_scd.txt"), ElementsAre("      17"));

    // A plain constant quantiser leaves the frame log at its first two lines. The B quantiser is
    // the base times the factor: 4 x 1.5 = 6.00.
    Encode plain({}, "*CQ 4\n*CQ_BFACTOR 1.5\n*FRAMELOG");
    ASSERT_EQ(plain.run(), StatusCode::success);
    EXPECT_EQ(lines_of(plain, "framelog.txt").size(), 2);
    EXPECT_EQ(plain.display.texts[Control::status_line].back(), "Q:   I 4.00   P 4.00   B 6.00");
}

TEST(Reports, ASourceThatChangesBetweenThePasses) {
    const test::SyntheticClip clip = {.frames = 60, .noise = 10, .changing = {50, 51}};
    Encode encode(clip, "*BITRATE 100");
    ASSERT_EQ(encode.run(), StatusCode::success);
    EXPECT_THAT(encode.display.texts[Control::info_line],
                Contains(" ERROR, large source mismatch found in pass 2 starting at frame: 50,   count: 2 frames"));
    EXPECT_THAT(lines_of(encode, "log.txt"), Contains("*** ERROR,   2 frames found with large mismatch errors"));
    EXPECT_THAT(encode.errors.str(), HasSubstr("2 frames found with large mismatch errors"));

    // With the lossless copy the second pass does not meet the changed frames 50 and 51, so the
    // same clip gives no error.
    Encode from_copy(clip, "*BITRATE 100\n*LOSSLESS");
    ASSERT_EQ(from_copy.run(), StatusCode::success);
    EXPECT_EQ(from_copy.errors.str(), "");
    EXPECT_THAT(from_copy.display.texts[Control::status_line][0], testing::StartsWith("lossless file: 0.000 GB ("));
}

// A stream far from its average is complete all the same, but the user is told how far. The noise is beyond the
// coarsest quantiser at these rates. The constant quantiser aims at no average; the run above lands on its own.
TEST(Reports, AnAverageFarFromTheAskedOneIsAWarning) {
    // At 25 fps the default 40 frames last 1.6 s, so *FILESIZE 1 asks for 8 kbit in 1.6 s, which
    // is 5 kbit/s. An empty warning means that none may appear.
    const struct {
        const char* ini;
        std::string warning;
        int frames = 40;
    } cases[] = {
        {"*BITRATE 20", "above the specified 20 kbit/s"},
        {"*BITRATE 20\n*1PASS", "above the specified 20 kbit/s", 1000},
        {"*FILESIZE 1", "above the specified 5 kbit/s"},
        {"*BITRATE 20\n*CQ 2", ""},
        {"*BITRATE 20\n*CQ_MAXBITRATE 2", ""},
    };
    for (const auto& [ini, warning, frames] : cases) {
        SCOPED_TRACE(ini);
        Encode encode({.frames = frames, .noise = 255}, std::string("*GOP 10 2\n") + ini);
        ASSERT_EQ(encode.run(), StatusCode::success);
        if (warning.empty()) {
            EXPECT_EQ(encode.errors.str(), "");
            continue;
        }
        std::smatch reached;
        // A named string, because smatch keeps iterators into the text it matched and reached is
        // read further down.
        const std::string errors = encode.errors.str();
        ASSERT_TRUE(std::regex_match(
            errors, reached,
            std::regex("Movra: WARNING, average bitrate ([0-9]+) kbit/s, [0-9.]+ % " + warning + "\n")))
            << errors;
        EXPECT_NEAR(std::stod(reached[1]), encode.kbit_per_second(), 0.02 * encode.kbit_per_second());
        // One text goes to three places with different openings: "Movra: " on the error stream, a
        // space on the info line and " *** " in the log. The error text ends in a newline, so one
        // is added to the other two before comparing.
        const std::string line = " WARNING, " + errors.substr(std::string_view("Movra: WARNING, ").size());
        EXPECT_EQ(encode.display.texts[Control::info_line].back() + '\n', line);
        EXPECT_EQ(lines_of(encode, "log.txt").back() + '\n', " ***" + line);
    }
}

}  // namespace
}  // namespace movra
