/*
 * Runs DGPulldown on small MPEG-2 streams and checks the field flags it sets, the pictures it must
 * leave alone and the errors it gives. A test first makes in.m2v, then converts it to out.m2v, and
 * reads the result back through ffprobe, the decoder or the raw bytes. All three files share one
 * temporary folder, and a later conversion replaces the output of the one before.
 */
#include <gmock/gmock.h>

#include "platform/text_file.h"
#include "tests/support/clips.h"
#include "tests/support/process.h"

namespace {

using namespace testing;

constexpr int frames = 48;

class Pulldown : public Test {
protected:
    void make_stream(int height, const std::string& options = "") {
        const std::string coding = "-c:v mpeg2video -g 10 -bf 2 " + options;
        test::make_clip(folder / "in.m2v",
                        {.height = height, .rate = "24000/1001", .frames = frames, .options = coding});
    }

    test::Outcome convert(const std::string& from, const std::string& to, const std::string& input = "in.m2v") {
        return test::run_program(test::tools_dir / "DGPulldown.exe",
                                 {input, "-srcfps", from, "-destfps", to, "-o", "out.m2v"}, folder.path());
    }

    // The values of the entries, one to a line, among whatever the decoder has to complain of.
    std::vector<std::string> probe(const std::string& entries) {
        // Prints bare values without keys or section names. Error messages land in the same
        // output, so a check of the number of lines also notices complaints.
        const std::vector<std::string> arguments = {
            "-v", "error", "-show_entries", entries, "-of", "default=nw=1:nk=1", "out.m2v"};
        return platform::split_lines(test::run_program("ffprobe", arguments, folder.path()).output);
    }

    // "T" and "B" for the fields as they are shown.
    std::string fields() {
        const auto flags = probe("frame=top_field_first,repeat_pict");
        std::string shown;
        // Two lines belong to each frame, first the top field flag and then the repeat flag. A
        // last line without a partner is ignored.
        for (size_t i = 0; i + 1 < flags.size(); i += 2) {
            // Takes the first two or three letters, so a frame that starts with the top field
            // gives TB, or TBT when a field is repeated.
            shown += std::string(flags[i] == "1" ? "TBT" : "BTB", flags[i + 1] == "1" ? 3 : 2);
        }
        return shown;
    }

    test::TempFolder folder;
};

TEST_F(Pulldown, FieldsAlternateAndKeepTheDuration) {
    make_stream(64);
    // The 48 pictures have 96 fields, and the count grows with the rate, rounded up: 96 * 29.97 /
    // 23.976 = 120, and 96 * 25 / 23.976 = 100.1 gives 101.
    const std::tuple<const char*, const char*, int, size_t> cases[] = {
        {"23.976", "29.97", 4, 120}, {"23.976", "25.00", 3, 101}, {"25.00", "29.97", 4, 116},
        {"19.98", "29.97", 4, 144},  {"16.67", "25", 3, 144},
    };
    for (const auto& [from, to, frame_rate_code, field_count] : cases) {
        ASSERT_EQ(convert(from, to).exit_code, 0) << from;
        // The low four bits of the eighth byte of an MPEG-2 sequence header hold the frame rate
        // code, 4 for 29.97 and 3 for 25.
        EXPECT_EQ(test::read_file(folder / "out.m2v")[7] & 15, frame_rate_code);
        // The pattern allows no two equal fields in a row and wants a top field first. An odd
        // count such as 101 ends in T.
        EXPECT_THAT(fields(), AllOf(SizeIs(field_count), MatchesRegex("(TB)*T?"))) << from << " to " << to;
    }
}

// Three rows of macroblocks are four in an interlaced sequence.
TEST_F(Pulldown, PicturesStayAndAMissingRowIsSupplied) {
    for (const char* options : {"", "-intra_vlc 1 -pix_fmt yuv422p"}) {
        make_stream(48, options);
        ASSERT_EQ(convert("23.976", "29.97").exit_code, 0);
        EXPECT_THAT(probe("frame=repeat_pict"), AllOf(SizeIs(frames), Each(AnyOf("0", "1"))));
        EXPECT_TRUE(test::decode_clip(folder / "out.m2v") == test::decode_clip(folder / "in.m2v"));
        // The length is given because the start code begins with zero bytes, which would end a
        // plain literal.
        const std::string stream = test::read_file(folder / "out.m2v"), fourth_row("\0\0\1\4", 4);
        int rows = 0;
        for (size_t at = 0; (at = stream.find(fourth_row, at + 1)) != stream.npos;) ++rows;
        // A height of 48 fills three rows of 16, so the fourth has to be added once to each
        // picture.
        EXPECT_EQ(rows, frames);
    }
}

TEST_F(Pulldown, RefusesWhatItCannotDo) {
    make_stream(64);
    folder.write("text", "not a stream");
    // Eighteen bytes end within the headers at the start of the stream.
    folder.write("cut", test::read_file(folder / "in.m2v").substr(0, 18));
    // The source rate must lie between two thirds of the target and the target itself. 19.9 /
    // 29.97 is 0.664 and just too low, while the 19.98 accepted above is just enough.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"19.9", "29.97", "in.m2v", "two thirds"},  {"25", "23.976", "in.m2v", "two thirds"},
        {"24", "28", "in.m2v", "no frame rate 28"}, {"24x", "30", "in.m2v", "is no frame rate"},
        {"24", "30", "text", "not an MPEG-2"},      {"24", "30", "cut", "cut short"},
    };
    for (const auto& [from, to, input, reason] : cases) {
        const test::Outcome outcome = convert(from, to, input);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_THAT(outcome.output, HasSubstr(reason));
        // No case here succeeds, so out.m2v must not exist after any of them.
        EXPECT_THAT(folder.names(), Not(Contains("out.m2v")));
    }
}

}  // namespace
