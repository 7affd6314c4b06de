/*
 * Opens project files through the decoder library and compares the pictures with those decode_clip
 * gives for the same clips. SetUp loads the library, open writes a project and hands it over,
 * get_frame reads from whatever is open, and TearDown closes it. The functions are looked up by
 * name for each call, so the library must stay loaded throughout a test.
 */
#include <gmock/gmock.h>

#include "platform/decoder_plugin.h"
#include "platform/library.h"
#include "tests/support/clips.h"
#include "tests/support/files.h"

namespace test {
namespace {

// Groups of nine pictures with B frames are stored out of display order and refer to one another,
// so a frame can't be decoded alone from its place in the file.
const std::string mpeg2 = "-c:v mpeg2video -bf 2 -g 9 -q 2";

class Project : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.load((tools_dir / "DGDecode.dll").string())); }
    // Also runs after a test that has closed the video itself, so closing twice has to be
    // harmless.
    void TearDown() override { close(); }

    const platform::VideoInfo* open(const std::string& list) {
        const auto project = folder.write("test.d2v", "Project\r\n" + list + "\r\n\r\nStream_Type=1\r\n");
        return library.find<platform::OpenMpeg2SourceFunction>("openMPEG2Source")(project.c_str());
    }
    const uint8_t* get_frame(int n) { return library.find<platform::GetFrameFunction>("getFrame")(n); }
    void close() { library.find<platform::CloseVideoFunction>("closeVideo")(); }

    // Reads the project forwards, then backwards.
    void expect_frames(const platform::VideoInfo* info, const std::string& expected) {
        ASSERT_TRUE(info);
        const int count = info->frame_count;
        // Two bytes per pixel for YUY2 and one and a half otherwise: 64 by 48 pixels make 6144 or
        // 4608 bytes.
        const size_t size = info->width * info->height * (info->is_yuy2() ? 4 : 3) / 2;
        ASSERT_EQ(count * size, expected.size());
        for (int step = 0; step < 2 * count; ++step) {
            // Three frames are read as 0, 1, 2, 2, 1, 0. The way back makes the decoder return to
            // earlier pictures.
            const int n = step < count ? step : 2 * count - 1 - step;
            const uint8_t* block = get_frame(n);
            ASSERT_TRUE(block && std::string(block, block + size) == expected.substr(n * size, size)) << "frame " << n;
        }
    }

    TempFolder folder;
    platform::Library library;
};

TEST_F(Project, AStreamMayBeCutIntoFilesAtAnyByte) {
    for (const std::string name : {"whole.m2v", "whole.vob", "whole.ts"}) {
        SCOPED_TRACE(name);
        const auto whole = make_clip(folder / name, {.rate = "30000/1001", .frames = 60, .options = mpeg2});
        const std::string stream = read_file(whole);
        // The cuts fall wherever a third ends, even inside a picture or a packet. The last part
        // also takes the remainder of the division.
        const size_t third = stream.size() / 3;
        folder.write("part 1", stream.substr(0, third));
        folder.write("part 2", stream.substr(third, third));
        folder.write("part 3", stream.substr(2 * third));
        // The first name has a full path with a backslash, the others are relative to the project.
        // PART 2 must find the file in small letters.
        const platform::VideoInfo* info = open("3\r\n" + folder.path().string() + "\\part 1\r\nPART 2\r\npart 3");
        expect_frames(info, decode_clip(whole));
        EXPECT_THAT(info, testing::Pointee(testing::FieldsAre(64, 48, 30000, 1001, 60, platform::pixel_type_yv12)));
    }
}

TEST_F(Project, SeparateVideosPlayOneBehindTheOther) {
    std::string list = "4", expected;
    // The clips have 11, 12, 13 and 14 frames, so a join in the wrong place or order shifts the
    // comparison.
    int frames = 11;
    for (const std::string name : {"a.mpg", "b.mpg", "c.m2v", "d.mkv"}) {
        expected += decode_clip(make_clip(folder / name, {.frames = frames++, .options = mpeg2}));
        list += "\n" + name;
    }
    expect_frames(open(list), expected);
}

TEST_F(Project, FullHeightChromaIsYuy2InPlanes) {
    const auto video = make_clip(folder / "a.m2v", {.options = mpeg2 + " -pix_fmt yuv422p"});
    // Chroma has half the width but the full height. The pixel type says YUY2, yet the bytes lie
    // plane after plane as in yuv422p, not interleaved.
    expect_frames(open("1\na.m2v"), decode_clip(video, "yuv422p"));
}

TEST_F(Project, WhatFailsGivesNull) {
    make_clip(folder / "a.m2v", {.options = mpeg2});
    folder.write("noise.m2v", std::string(5000, 'x'));
    // The count is absent, zero, negative, followed by a letter or larger than the list. In the
    // last two, a file is missing or holds no video.
    for (const char* list : {"", "0", "-1\na.m2v", "1x\na.m2v", "9\na.m2v", "2\na.m2v\nmissing.m2v", "1\nnoise.m2v"}) {
        // A good project is opened each time, so the null frame below shows that a failed open
        // also drops the video before it.
        ASSERT_TRUE(open("1\na.m2v"));
        EXPECT_EQ(open(list), nullptr) << list;
        EXPECT_EQ(get_frame(0), nullptr);
    }

    const std::string video = read_file(make_clip(folder / "a.avi"));
    // The missing end costs frame 9. Frame 8 is asked for after that failure and must still be
    // delivered.
    folder.write("short.avi", video.substr(0, video.size() - 1000));
    ASSERT_TRUE(open("1\nshort.avi"));
    EXPECT_EQ(get_frame(9), nullptr);
    EXPECT_NE(get_frame(8), nullptr);
    close();
    EXPECT_EQ(get_frame(8), nullptr);
}

}  // namespace
}  // namespace test
