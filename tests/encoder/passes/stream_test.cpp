// What a decoder makes of our streams.
#include <gmock/gmock.h>

#include "tests/encoder/passes/encode.h"

namespace movra {
namespace {

using test::SyntheticClip;

// Cuts close together give short GOPs, with longer open ones behind them.
const SyntheticClip cut_clip = {.frames = 120, .noise = 12, .cuts = {9, 30, 35, 61, 80, 86}};

SyntheticClip sized(int width, int height, int frames, uint32_t pixel_type = platform::pixel_type_yv12) {
    return {.width = width, .height = height, .frames = frames, .pixel_type = pixel_type, .noise = 12, .cuts = {7}};
}

TEST(Stream, DecodesToTheCodersReconstructionAndResemblesTheSource) {
    const std::pair<SyntheticClip, std::string> cases[] = {
        {cut_clip, "*CQ 4"},
        {cut_clip, "*CQ 4.5\n*PROFILE fast\n*NOSMP\n*INTRAVLC 0\n*DC_PREC 8"},
        {cut_clip, "*CQ 3\n*PROFILE best\n*INTERLACED\n*AQ 4\n*DC_PREC 10"},
        {cut_clip, "*CQ 4\n*GOP 1 0"},
        {cut_clip, "*CQ 4\n*GOP 2 1"},
        {cut_clip, "*CQ 4\n*GOP 12 0\n*CLOSEDGOPS"},
        {cut_clip, "*CQ 4\n*GOP 36 3\n*B3\n*NOSCENE\n*NOSMPDECODE"},
        {cut_clip, "*CQ 4\n*GOP 8 2\n*NOSMP\n*CHAPTER 4\n20\n22\n23\n50"},
        {cut_clip, "*BITRATE 120\n*PROFILE fast\n*PROGRESSIVE"},
        {cut_clip, "*BITRATE 120\n*INTERLACED\n*AQ 2\n*FRAMES 5 110"},
        {cut_clip, "*BITRATE 120\n*PROFILE best\n*NOSMP"},
        {sized(16, 16, 20), "*BITRATE 40\n*PROFILE best"},
        {sized(16, 64, 20), "*BITRATE 80"},
        {sized(640, 16, 20), "*CQ 6\n*PROGRESSIVE"},
        {sized(64, 48, 20, platform::pixel_type_yuy2), "*BITRATE 200\n*CHROMAFORMAT 422\n*INTERLACED\n*DC_PREC 11"},
    };
    for (const auto& [clip, ini] : cases) {
        SCOPED_TRACE(ini);
        Encode encode(clip, ini);
        ASSERT_EQ(encode.run(), StatusCode::success);
        const test::DecodedStream decoded = expect_decodes_as_reconstructed(encode);
        for (int i = 0; i < std::ssize(decoded.pictures); ++i) {
            for (int plane = 0; plane < plane_count; ++plane) {
                // Pictures are counted from the first frame encoded: with *FRAMES 5 110, decoded
                // picture 0 belongs to source frame 5.
                const std::vector<uint8_t> source = clip.plane(encode.session.settings.first_frame + i, plane);
                // Each plane has its own bound, so a large chroma error cannot hide behind good
                // luma. A mean squared difference of 40 is a PSNR of about 32 dB.
                ASSERT_LT(test::mean_squared_difference(source, decoded.pictures[i].planes[plane].data()), 40) << i;
            }
        }
    }
}

TEST(Stream, ItsBytesDependNeitherOnTheSimdLevelNorOnThreadsNorOnTheLosslessCopy) {
    const SyntheticClip clip = {.width = 256, .height = 144, .frames = 26, .noise = 8, .cuts = {11}};
    for (const std::string profile : {"fast", "normal", "best"}) {
        // Equal streams fall together in the set, so a single entry at the end means that all five
        // variants gave the same bytes.
        std::set<std::string> streams;
        for (const char* variant : {"*CPU mmx", "*CPU sse2", "*CPU sse3\n*LOSSLESS", "*CPU ssse3", "*CPU auto"}) {
            Encode encode(clip, "*BITRATE 500\n*GOP 8 2\n*INTERLACED\n*PROFILE " + profile + "\n" + variant);
            ASSERT_TRUE(encode.session.settings.smp_flag);
            ASSERT_EQ(encode.run(), StatusCode::success);
            streams.insert(encode.stream());
        }
        EXPECT_EQ(streams.size(), 1) << profile;
    }
}

// Threaded, a GOP's I picture and the P picture after it are coded while the B pictures of the GOP before still run,
// and the first pass's records and probe follow a GOP later: GOPs of every kind after one another, and of one picture.
TEST(Stream, ThreadsGiveTheBytesOfOneThreadWhereGopsOverlap) {
    SyntheticClip clip = cut_clip;
    clip.width = 256;
    clip.height = 144;
    for (const char* ini : {"*CQ 4", "*CQ 4\n*GOP 1 0", "*CQ 4\n*GOP 2 1\n*PROFILE best",
                            "*CQ 4\n*GOP 12 0\n*CLOSEDGOPS", "*BITRATE 500", "*BITRATE 500\n*GOP 3 1\n*PROFILE fast"}) {
        SCOPED_TRACE(ini);
        Encode threaded(clip, ini), alone(clip, std::string(ini) + "\n*NOSMP");
        // Without this, a setting that turned threads off would compare two single-threaded runs
        // and prove nothing.
        ASSERT_TRUE(threaded.session.settings.smp_flag);
        ASSERT_EQ(threaded.run(), StatusCode::success);
        ASSERT_EQ(alone.run(), StatusCode::success);
        EXPECT_TRUE(threaded.stream() == alone.stream());
    }
}

TEST(Stream, TheHeadersTellTheTruth) {
    // In MPEG-2 the smaller code stands for the higher profile or level.
    constexpr int high_profile = 1, main_profile = 4, high_level = 4, main_level = 8;
    const auto decoded = [](const SyntheticClip& clip, const std::string& ini) {
        Encode encode(clip, "*PROFILE fast\n*CQ 8\n" + ini);
        EXPECT_EQ(encode.run(), StatusCode::success);
        // The sequence end code needs its length given, as it starts with zero bytes that would
        // end a C string. The expectation hangs on the exact ini text, so it must change together
        // with the call that passes *NOENDCODE.
        EXPECT_EQ(encode.stream().ends_with(std::string("\0\0\1\xB7", 4)), ini != "*NOENDCODE\n*DC_PREC 11");
        return expect_decodes_as_reconstructed(encode);
    };

    // 1080 is no multiple of 16, so the macroblocks cover 1088 lines while the header must still
    // say 1080.
    const test::DecodedStream hd = decoded(sized(1920, 1080, 2), "*PROGRESSIVE");
    EXPECT_EQ(std::tuple(hd.height, hd.profile, hd.level, hd.max_bitrate),
              std::tuple(1080, main_profile, high_level, 80'000'000));
    // A DC precision of 11 bits lies outside the main profile, which stops at 10.
    EXPECT_EQ(decoded({}, "*NOENDCODE\n*DC_PREC 11").profile, high_profile);

    const test::DecodedStream dv = decoded({}, "*DVSOURCE\n*PANSCAN 1\n10 -20 3");
    EXPECT_EQ(std::tuple(dv.profile, dv.level, dv.max_bitrate, dv.vbv_bits),
              std::tuple(main_profile, main_level, 9'800'000, 1'835'008));
    EXPECT_TRUE(dv.pictures[0].interlaced && !dv.pictures[0].top_field_first);
    // The entry begins at frame 10, so frame 9 still has no offset. The stream counts in
    // sixteenths of a sample: -20 x 16 = -320 and 3 x 16 = 48.
    EXPECT_THAT(dv.pictures[9].pan_scan, testing::ElementsAre(0, 0));
    EXPECT_THAT(dv.pictures[10].pan_scan, testing::ElementsAre(-320, 48));

    const test::DecodedStream film =
        decoded({.rate_numerator = 24000, .rate_denominator = 1001}, "*PULLDOWN\n*GOP 5 0");
    EXPECT_NEAR(film.frame_rate, 29.97, 0.001);
    // Three fields turn the parity: picture 0 shows top, bottom, top, so picture 1 starts with the
    // bottom field, and so does 2, whose three fields bring the top back for 3. Four pictures fill
    // ten fields, or five frames, which lifts 23.976 to 29.97 frames a second.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(film.coded[i].fields, i % 2 ? 2 : 3);
        EXPECT_EQ(film.pictures[i].top_field_first, i % 4 == 0 || i % 4 == 3);
    }
}

TEST(Stream, TimeCodesCountTheFramesShownAndChaptersStartClosedGops) {
    Encode encode({.frames = 60, .rate_numerator = 24}, "*CQ 8\n*PULLDOWN\n*CHAPTER 1\n52\n");
    ASSERT_EQ(encode.run(), StatusCode::success);
    const std::string stream = encode.stream();
    // 52 pictures are shown as 65 frames: 2 seconds and 5 frames. Then closed_gop.
    EXPECT_EQ(stream.substr(stream.rfind(std::string("\0\0\1\xB8", 4)) + 4, 4), std::string("\x00\x08\x42\xC0", 4));
}

}  // namespace
}  // namespace movra
