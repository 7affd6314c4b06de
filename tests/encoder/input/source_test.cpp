/*
 * Drives a source from its file name to the planes of a fetched frame, using synthetic clips whose
 * content can be computed and compared. A clip is written under a name whose ending picks the
 * script or the project path, then OpenedSource opens it and fetches frames from it. The tests
 * cover refusals on opening, frames that fail or have unexpected sizes, and scripts that are
 * reloaded after an edit. The picture lives on between fetches, and several tests rely on its
 * keeping the last good frame.
 */
#include <gmock/gmock.h>

#include "tests/encoder/input/opened_source.h"
#include "tests/support/synthetic_clip.h"

namespace movra {
namespace {

using platform::pixel_type_i420, platform::pixel_type_yuy2;
using test::OpenedSource, test::status_of, test::SyntheticClip;

constexpr uint32_t pixel_type_rgb32 = 0x50000002;

void expect_frame(const OpenedSource& opened, const SyntheticClip& clip, int frame) {
    for (int plane = 0; plane < plane_count; ++plane) EXPECT_EQ(opened.plane(plane), clip.plane(frame, plane)) << plane;
}

TEST(SourceInfo, KnowsTheInputByItsEndingAndTheRateWithinAHundredth) {
    // The case of the ending does not matter, nor do spaces after it.
    EXPECT_EQ(detect_input_type("C:\\films\\A.AVS"), InputType::script);
    EXPECT_EQ(detect_input_type("a.D2v  "), InputType::project);
    // Only the last ending counts, and a name without a dot has none.
    for (auto name : {"a.avs.txt", "a.mpg", "avs", ""}) EXPECT_EQ(detect_input_type(name), InputType::unknown) << name;

    // 5001 / 200 is 25.005, within a hundredth of 25, and gets its code; 2502 / 100 is 25.02 and
    // gets 0, as does any rate with a zero in it.
    constexpr int cases[][3] = {{24000, 1001, 1}, {24, 1, 2}, {5001, 200, 3}, {2997, 100, 4},
                                {60000, 1001, 7}, {60, 1, 8}, {2502, 100, 0}, {25, 2, 0},
                                {25, 0, 0},       {0, 0, 0},  {0, 1, 0}};
    for (auto [numerator, denominator, code] : cases)
        EXPECT_EQ(frame_rate_code_of(numerator, denominator).frame_rate_code, code) << numerator << "/" << denominator;
    // The rate itself stays the exact quotient and is not rounded to the 25 whose code it gets.
    EXPECT_EQ(frame_rate_code_of(5001, 200).frame_rate, 25.005);
}

TEST(Source, RefusesWhatItCannotRead) {
    using enum StatusCode;
    const struct {
        const char* name;
        SyntheticClip clip;
        StatusCode code;
        ChromaFormat format = ChromaFormat::yuv420;
    } cases[] = {
        {"a.txt", {}, unknown_input_type},
        {"a.avs", {.width = 0}, script_without_video},
        {"a.d2v", {.frames = 0}, project_without_video},
        {"a.d2v", {.rate_denominator = 0}, project_without_video},
        {"missing/a.d2v", {}, project_not_opened},
        {"a.avs", {.pixel_type = pixel_type_rgb32}, incompatible_input},
        {"a.d2v", {.pixel_type = pixel_type_yuy2}, chroma_420_needs_yv12},
        {"a.avs", {}, chroma_422_needs_yuy2, ChromaFormat::yuv422},
    };
    for (const auto& c : cases) {
        OpenedSource opened;
        EXPECT_EQ(status_of([&] { opened.open(c.clip.write(opened.folder / c.name), c.format); }), c.code);
    }
}

TEST(Source, HandsOnTheTextOfAnyImportErrorUpTo512Characters) {
    for (bool foreign : {false, true}) {
        OpenedSource opened;
        // The text has 8 + 600 = 608 characters, so the cut at 512 takes effect.
        const SyntheticClip clip = {.error = "line 3: " + std::string(600, 'x'), .foreign_error = foreign};
        EXPECT_THAT([&] { opened.open(clip.write(opened.folder / "a.avs")); },
                    testing::Throws<Failure>(testing::FieldsAre(StatusCode::script_error, clip.error.substr(0, 512))));
    }
}

TEST(Source, TakesTheFrameServersAnswerToAMemoryLimit) {
    // Opening overwrites the setting with the limit in force: 0 comes back as 16, while -1 stays
    // as it is.
    for (auto [asked, in_force] : {std::pair{-1, -1}, {0, 16}}) {
        OpenedSource opened;
        opened.settings.avs_memory_mb = asked;
        opened.open(SyntheticClip().write(opened.folder / "a.avs"));
        EXPECT_EQ(opened.settings.avs_memory_mb, in_force);
    }
}

// The second pass stores a planar frame past the caches.
TEST(Source, DeliversFramesAndReportsThoseThatFail) {
    const std::tuple<const char*, uint32_t, int> cases[] = {{"a.avs", pixel_type_i420, 1},
                                                            {"a.avs", pixel_type_i420, 2},
                                                            {"a.avs", pixel_type_yuy2, 1},
                                                            {"a.d2v", pixel_type_i420, 1},
                                                            {"a.d2v", pixel_type_yuy2, 1}};
    for (auto [name, pixel_type, pass] : cases) {
        const SyntheticClip clip = {.width = 48, .pixel_type = pixel_type, .noise = 9, .failing = {12}};
        OpenedSource opened;
        opened.reporter.open_log(opened.folder / "log");
        opened.open(clip.write(opened.folder / name),
                    pixel_type == pixel_type_yuy2 ? ChromaFormat::yuv422 : ChromaFormat::yuv420);
        opened.fetch(5, pass);
        // Frame 12 fails. The picture has to keep frame 5 as it was, and the fetch of 13 shows
        // that a failure does not stop later frames.
        opened.fetch(12, pass);
        expect_frame(opened, clip, 5);
        opened.fetch(13, pass);
        expect_frame(opened, clip, 13);
        const std::string line = "pass " + std::to_string(pass) + ", Avisynth error in frame";
        // The number is set to the right in 10 columns, and the spaces after it fill the line to 1
        // + 31 + 10 + 38 = 80, which covers any longer text shown before.
        EXPECT_EQ(opened.info_line, " " + line + "        12" + std::string(38, ' '));
        EXPECT_EQ(test::read_file(opened.folder / "log"), line + " 12\r\n");
        EXPECT_EQ(opened.errors.str(), "Movra: " + line + " 12\n");
    }
}

TEST(Source, RepeatsTheLastOf1080Lines) {
    // 1080 is no multiple of 16, so the picture is coded with 1088 lines: 8 more of luma and, in
    // 4:2:0, 4 more of each chroma plane.
    for (auto [pixel_type, pass] : {std::pair{pixel_type_i420, 1}, {pixel_type_i420, 2}, {pixel_type_yuy2, 1}}) {
        const SyntheticClip clip = {.width = 16, .height = 1080, .pixel_type = pixel_type, .noise = 9};
        OpenedSource opened;
        opened.open(clip.write(opened.folder / "a.avs"));
        opened.fetch(0, pass);
        EXPECT_TRUE(std::ranges::equal(std::span(opened.picture.luma(), 16 * 1080), clip.plane(0, 0)));
        for (auto [plane, width, shown, coded] : {std::array{0, 16, 1080, 1088}, {1, 8, 540, 544}, {2, 8, 540, 544}}) {
            const uint8_t* last = opened.picture[plane] + (shown - 1) * width;
            // The last line shown must differ from the one above it, or the check below could not
            // tell which of the two was repeated.
            EXPECT_FALSE(std::equal(last, last + width, last - width));
            // Compares the lines with themselves one line further on: if each equals the next, all
            // the added lines equal the last one shown.
            EXPECT_TRUE(std::equal(last, last + (coded - shown) * width, last + width));
        }
    }
}

TEST(Source, CutsFramesThatAreLargerThanAnnounced) {
    for (auto [pixel_type, pass] : {std::pair{pixel_type_i420, 1}, {pixel_type_i420, 2}, {pixel_type_yuy2, 1}}) {
        OpenedSource opened;
        opened.open(SyntheticClip{.pixel_type = pixel_type, .surplus = 32}.write(opened.folder / "a.avs"));
        opened.fetch(3, pass);
        // The luma has to be that of the clip without the surplus, so the extra samples must not
        // shift the rows that are kept.
        EXPECT_EQ(opened.plane(0), SyntheticClip().plane(3, 0));
    }
}

TEST(Source, ReloadsAScriptUnlessItsClipNoLongerFits) {
    OpenedSource opened;
    opened.open(SyntheticClip().write(opened.folder / "a.avs"));
    // Overwrites the script under the name it was opened by, as an edit would, and then reloads
    // it.
    const auto reload = [&](const SyntheticClip& clip) {
        clip.write(opened.folder / "a.avs");
        return status_of([&] { reload_script(opened.source, opened.settings); });
    };
    const SyntheticClip edited = {.cuts = {1}};
    EXPECT_EQ(reload(edited), StatusCode::success);
    opened.fetch(2);
    expect_frame(opened, edited, 2);

    // Each clip differs from the opened one in a single respect, or fails to load at all.
    const SyntheticClip unfit[] = {
        {.width = 80}, {.height = 64}, {.frames = 39}, {.pixel_type = pixel_type_yuy2}, {.error = "typo"}};
    for (const SyntheticClip& clip : unfit) {
        EXPECT_EQ(reload(clip), StatusCode::script_error);
        opened.fetch(3);
        // After a refused reload a fetch leaves the picture alone: frame 2 of the last good script
        // is still there, although 3 was asked for. The next clip is then tried from that state.
        expect_frame(opened, edited, 2);
    }
}

}  // namespace
}  // namespace movra
