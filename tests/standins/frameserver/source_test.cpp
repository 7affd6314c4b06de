/*
 * Opens videos of many containers and codecs through the frame server and compares its frames with
 * those of a separate decoding of the same file. The recipes make clips with ffmpeg options, and
 * some tests then edit the bytes to get streams that are cut, damaged or flagged in a special way.
 * Most comparisons go through expect_frames, which reads a clip in order and then out of order,
 * because seeking must not change a picture. Other tests look at the frame rate, the colour
 * format, the amount of data read and the errors for broken files.
 */
#include <algorithm>
#include <bitset>
#include <fstream>
#include <numeric>
#include <random>

#include "tests/standins/frameserver/server.h"
#include "tests/support/clips.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using platform::AvisynthError;
using platform::PClip;
using testing::AllOf;
using testing::HasSubstr;
using namespace std::string_literals;

const std::string raw = "-c:v rawvideo -pix_fmt yuv420p";
// Fixed B frames and open groups make some pictures depend on the group before, which is the hard
// case for seeking. A new group starts after at most twelve frames.
const std::string h264 = "-c:v libx264 -x264-params open-gop=1:keyint=12:bframes=3:b-adapt=0:scenecut=0";
const std::string mpeg2 = "-c:v mpeg2video -bf 2 -g 9";

class Source : public Server {
protected:
    PClip open_video(const fs::path& file) { return open("DirectShowSource(\"" + file.string() + "\")"); }

    // Reads the clip in sequence, then in a shuffled order.
    void expect_frames(const PClip& clip, const std::string& expected) {
        const size_t count = clip->GetVideoInfo().frame_count, size = frame(clip, 0).size();
        // Checks the count first, so that each substr below stays inside expected.
        ASSERT_EQ(count * size, expected.size());
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        for (int round = 0; round < 2; ++round) {
            // Compares inside ASSERT_TRUE so that a failure prints the frame number and not the
            // raw bytes of two pictures.
            for (int n : order) ASSERT_TRUE(frame(clip, n) == expected.substr(n * size, size)) << "frame " << n;
            // A generator with the default seed gives the same order in each run, so a failure can
            // be repeated.
            std::ranges::shuffle(order, std::mt19937());
        }
    }
};

struct Kind {
    std::string file;
    ClipRecipe recipe;
};

// GoogleTest finds this by its name and prints the file name for a parameter instead of its bytes.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.file; }

class EveryKind : public Source, public testing::WithParamInterface<Kind> {};

TEST_P(EveryKind, GivesTheSameFramesInAnyOrderAtTheRateOfTheFile) {
    const auto& [name, recipe] = GetParam();
    const fs::path file = make_clip(folder / name, recipe);
    const PClip clip = open_video(file);
    // The blanks around the rate make the match whole: without them 25/1 would also be found in
    // 25/12.
    EXPECT_THAT(describe(clip), AllOf(HasSubstr(" " + recipe.rate + " "), HasSubstr("YV12")));
    expect_frames(clip, decode_clip(file));
}

INSTANTIATE_TEST_SUITE_P(
    Source, EveryKind,
    testing::ValuesIn(std::vector<Kind>{
        {"raw.avi", {.rate = "2997/125", .options = raw}},
        {"packed.avi", {.rate = "2997/125", .frames = 50, .options = "-c:v libxvid -bf 2 -g 10"}},
        {"h264.mp4", {.rate = "24000/1001", .frames = 60, .options = h264}},
        {"h264.mkv", {.rate = "60000/1001", .frames = 60, .options = h264}},
        {"h264.ts", {.rate = "25/1", .frames = 60, .options = h264 + " -flags +ildct"}},
        {"gradual_refresh.mp4",
         {.width = 176,
          .height = 144,
          .rate = "25/1",
          .frames = 100,
          .options = "-c:v libx264 -intra-refresh 1 -g 15"}},
        {"mpeg2.m2v", {.rate = "25/1", .frames = 50, .options = mpeg2}},
        {"many_frames_to_a_pack.vob", {.rate = "30000/1001", .frames = 90, .options = mpeg2 + " -q 31"}},
        {"pal.dv", {.width = 720, .height = 576, .rate = "25/1", .frames = 5, .options = "-pix_fmt yuv420p"}},
    }),
    [](const auto& test) {
        // GoogleTest allows letters, digits and underscores in these names, so h264.mp4 becomes
        // h264_mp4.
        std::string name = test.param.file;
        std::ranges::replace(name, '.', '_');
        return name;
    });

TEST_F(Source, AVideoCutFromALongerOneStartsWithItsFirstWholePicture) {
    const std::string stream = read_file(make_clip(folder / "whole.m2v", {.frames = 40, .options = mpeg2}));
    // The cut falls at a third of the bytes, wherever that is in a picture, and the decoder's view
    // of the same cut file is the measure.
    const fs::path cut = folder.write("cut.m2v", stream.substr(stream.size() / 3));
    expect_frames(open_video(cut), decode_clip(cut));

    // At 25 frames a second, starting 0.2 seconds early puts 5 of the 40 frames before time zero,
    // which leaves 35.
    const fs::path edited =
        make_clip(folder / "edited.mp4", {.frames = 40, .options = h264 + " -output_ts_offset -0.2"});
    const PClip clip = open_video(edited);
    EXPECT_EQ(clip->GetVideoInfo().frame_count, 35);
    expect_frames(clip, decode_clip(edited));
}

TEST_F(Source, DroppedAndUncodedFramesRepeatThePictureBefore) {
    const std::string drop = " -vf select='not(between(n,3,4))' -fps_mode passthrough";
    const fs::path dropped = make_clip(folder / "dropped.avi", {.frames = 8, .options = raw + drop});
    const fs::path whole = make_clip(folder / "whole.m4v", {.frames = 8, .options = "-c:v mpeg4 -f m4v"});
    std::string stream = read_file(whole);
    size_t fourth = 0;
    // Each search starts one byte past the last hit, so four rounds end at the start code of the
    // fourth picture. The s suffix keeps the zero bytes in the pattern.
    for (int i = 0; i < 4; ++i) fourth = stream.find("\0\0\1\xB6"s, fourth + 1);
    const std::string not_coded = "\0\0\1\xB6\x51\xCF"s;  // a P picture at time 3
    const fs::path uncoded = folder.write("uncoded.m4v", stream.insert(fourth, not_coded + not_coded));

    for (const fs::path& file : {dropped, uncoded}) {
        std::string expected = decode_clip(file);
        // Both files decode to eight pictures, but the clip has to show ten frames: 0, 1, 2, 2, 2,
        // 3 and so on to 7. The two repeats keep the later pictures at their times.
        const size_t size = expected.size() / 8;
        const std::string third = expected.substr(2 * size, size);
        expect_frames(open_video(file), expected.insert(3 * size, third + third));
    }
}

// An H.264 unit from its bits, which blanks set apart, and then its uncompressed samples.
std::string h264_unit(std::string bits, const std::string& samples = {}) {
    std::erase(bits, ' ');
    // Fills the last byte with zero bits, so 10 bits become 16 and the samples start on a whole
    // byte.
    bits.resize((bits.size() + 7) / 8 * 8, '0');
    std::string unit = "\0\0\0\1"s;
    for (size_t i = 0; i < bits.size(); i += 8) unit += char(std::bitset<8>(bits, i, 8).to_ulong());
    return unit + samples;
}

TEST_F(Source, TwoFieldPacketsMakeOneFrame) {
    std::string stream;
    for (int n = 0; n < 30; ++n) {
        const bool is_key = n % 5 == 0;
        // Counts from 0 again at each key picture. Both fields of a frame carry the same number.
        const std::string number = std::bitset<4>(n % 5).to_string();
        const std::string macroblock = "1 000011010";
        // One macroblock of 16x16 has 256 luma and 2 * 64 chroma samples, 384 in all, and two such
        // fields make the 16x32 frame.
        const auto samples = [](int value) { return std::string(384, char(value)) + "\x80"; };
        if (is_key) stream += h264_unit("01100111 01001101 00000000 00011110 1 1 011 010 0 1 1 0 0 1 0 0 1");
        if (is_key) stream += h264_unit("01101000 1 1 0 0 1 1 1 0 00 1 1 1 0 0 0 1");
        stream += h264_unit(
            (is_key ? "01100101" : "01100001") + ("1 0001000 1" + number) + (is_key ? "10 1 00" : "10 0") + macroblock,
            samples(20 + n));
        // The second field is 100 brighter than the first, so fields that are swapped, lost or
        // paired wrongly change the picture.
        stream += h264_unit("01100001 1 0001000 1" + number + "11 0" + macroblock, samples(120 + n));
    }
    const fs::path file = folder.write("fields.h264", stream);
    const PClip clip = open_video(file);
    EXPECT_EQ(describe(clip), "16x32 25/1 30 YV12");
    expect_frames(clip, decode_clip(file));
}

TEST_F(Source, FilmWithPulldownFlagsComesAtTheRateOfFilm) {
    const ClipRecipe recipe{.rate = "30000/1001", .frames = 40, .options = "-c:v mpeg2video -flags +ildct"};
    std::string stream = read_file(make_clip(folder / "video.m2v", recipe));
    int picture = 0;
    for (size_t at = 0; (at = stream.find("\0\0\1\xB5"s, at + 1)) != stream.npos;) {
        // The cast matters where char is signed: a byte of 0x80 or more would shift to a negative
        // number and never equal 8.
        if (uint8_t(stream[at + 4]) >> 4 != 8) continue;  // not a picture coding extension
        // Marks every second picture to show a field again. Four pictures then last ten fields, or
        // five frames, so 30000/1001 * 4/5 gives 24000/1001.
        stream[at + 7] |= picture++ % 2 * 0x02;           // repeat_first_field
        stream[at + 8] |= char(0x80);                     // progressive_frame
    }
    EXPECT_EQ(describe(open_video(folder.write("film.m2v", stream))), "64x48 24000/1001 40 YV12");
}

int64_t bytes_read_so_far() {
    std::string label;
    int64_t bytes = 0;
    // The first line of this file is a label and the number of bytes that this thread has read,
    // cached data included. If it can't be read, bytes stays 0 and the test is skipped.
    std::ifstream("/proc/thread-self/io") >> label >> bytes;
    return bytes;
}

TEST_F(Source, ReadsOnlyWhatItNeeds) {
    if (bytes_read_so_far() == 0) GTEST_SKIP() << "the system doesn't count reads";
    // Noise makes the files large beside any fixed buffer, and short groups keep the decoding
    // after a jump short.
    const std::string noisy = "-vf noise=alls=60:allf=t -g 5 -q 2 ";
    for (const auto& [name, codec] :
         {std::pair{"a.avi", raw}, {"a.mp4", "-c:v mpeg4 -bf 2"}, {"a.mpg", "-c:v mpeg2video -bf 2"}}) {
        const fs::path file =
            make_clip(folder / name, {.width = 160, .height = 96, .frames = 400, .options = noisy + codec});
        const int64_t little = fs::file_size(file) / 4, before_open = bytes_read_so_far();
        const PClip clip = open_video(file);
        const int64_t before_jumps = bytes_read_so_far();
        // The second jump goes backwards, so reading on from the last place is not enough.
        for (int n : {390, 300}) frame(clip, n);
        EXPECT_LT(bytes_read_so_far() - before_jumps, little) << name;
        const bool has_index = file.extension() != ".mpg";
        // AVI and MP4 carry an index and must open with less than a quarter of the file read. The
        // .mpg has none, and opening it is expected to take at least that much.
        EXPECT_EQ(before_jumps - before_open < little, has_index) << name;
    }
}

TEST_F(Source, Yuy2StaysYuy2AndAllElseArrivesAsYv12OfVideoRange) {
    const fs::path yuy2 = make_clip(folder / "yuy2.avi", {.options = "-c:v rawvideo -pix_fmt yuyv422"});
    EXPECT_EQ(describe(open_video(yuy2)), "64x48 25/1 10 YUY2");
    expect_frames(open_video(yuy2), decode_clip(yuy2, "yuyv422"));
    expect_frames(open("AviSource(\"yuy2.avi\").SeparateFields.Weave"), decode_clip(yuy2, "yuyv422"));

    for (const std::string codec : {"rawvideo -pix_fmt bgr24", "mjpeg -pix_fmt yuvj420p", "ffv1 -pix_fmt yuv422p10"}) {
        // The odd size of 35x19 has to come out as 34x18, since 4:2:0 chroma needs even sides.
        const ClipRecipe odd_and_white{.source = "color=c=white", .options = "-s 35x19 -c:v " + codec};
        const PClip clip = open_video(make_clip(folder / "white.avi", odd_and_white));
        EXPECT_EQ(describe(clip), "34x18 25/1 10 YV12");
        // White is 235 in video range, even from RGB or full-range sources. The chroma is two
        // planes of 17 * 9 = 153 samples, together 34 * 18 / 2 = 306.
        EXPECT_EQ(frame(clip, 3), std::string(34 * 18, char(235)) + std::string(34 * 18 / 2, char(128))) << codec;
    }
}

TEST_F(Source, TheFieldsOfNtscDvKeepTheirOwnChroma) {
    // Gives U the value 64 on even lines and 192 on odd ones, so the two fields differ in colour
    // alone.
    const std::string striped = "-vf format=yuv411p,geq=128:'64+128*mod(Y,2)':128:i=n,setfield=bff -flags +ildct";
    make_clip(folder / "ntsc.dv", {.width = 720, .height = 480, .rate = "30000/1001", .frames = 1, .options = striped});
    const std::string u = frame(open_video(folder / "ntsc.dv"), 0).substr(720 * 480);
    // Rows 100 and 101 of the 360 samples wide U plane belong to different fields. Had the fields
    // been mixed, both would be near 128.
    EXPECT_NEAR(uint8_t(u[100 * 360 + 50]), 64, 8);
    EXPECT_NEAR(uint8_t(u[101 * 360 + 50]), 192, 8);
}

TEST_F(Source, DamageIsAQuietErrorThatShiftsNoOtherFrame) {
    // The faststart flag puts the index before the pictures, so the file can still be opened after
    // its end is cut off.
    const fs::path whole = make_clip(folder / "whole.mp4", {.frames = 60, .options = h264 + " -movflags faststart"});
    const std::vector<std::string> expected = frames(open_video(whole));
    std::string bytes = read_file(whole);
    // Written before the hole is made, because replace changes bytes itself.
    folder.write("short.mp4", bytes.substr(0, bytes.size() * 3 / 4));
    folder.write("holed.mp4", bytes.replace(bytes.size() / 2, 600, 600, '\0'));
    folder.write("header.mp4", bytes.substr(0, bytes.find("mdat")));
    folder.write("noise.avi", std::string(5000, 'x'));
    folder.write("empty.avi", "");

    testing::internal::CaptureStderr();
    for (const std::string name : {"missing.avi", "empty.avi", "noise.avi", "header.mp4", "."}) {
        EXPECT_THAT(error_of("AviSource(\"" + name + "\")"), AllOf(HasSubstr("can't open"), HasSubstr(name)));
    }
    const PClip cut_short = open_video(folder / "short.mp4");
    // Frame 59 lies in the missing quarter, while frame 5 is near the start and must be unharmed.
    EXPECT_THROW(frame(cut_short, 59), AvisynthError);
    EXPECT_TRUE(frame(cut_short, 5) == expected[5]);

    const PClip holed = open_video(folder / "holed.mp4");
    EXPECT_THROW(frames(holed), AvisynthError);
    // The same clip has just thrown for the hole in the middle. Its last twelve frames must still
    // be right and in their places.
    for (int n = 48; n < 60; ++n) EXPECT_TRUE(frame(holed, n) == expected[n]) << n;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace test
