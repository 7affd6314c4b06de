// Real videos through the real frame server and decoder plug-in.
#include <gtest/gtest.h>

#include "tests/encoder/input/opened_source.h"
#include "tests/support/clips.h"

namespace movra {
namespace {

// Makes each clip, decodes it separately into raw planes as the reference, and then fetches its
// frames through the source in three orders. The script or project names the video without a
// folder, so both are written to the same one.
TEST(RealSources, ReachThePlanesInAnyOrderOfAccess) {
    const struct {
        const char* video;
        const char* options;
        const char* input;
        const char* text;
        ChromaFormat format = ChromaFormat::yuv420;
    } cases[] = {
        {"a.avi", "-c:v rawvideo -pix_fmt yuv420p", "a.avs", "AviSource(\"a.avi\")\r\n"},
        {"a.avi", "-c:v rawvideo -pix_fmt yuyv422", "a.avs", "AviSource(\"a.avi\")\r\n", ChromaFormat::yuv422},
        {"a.mp4", "-c:v libx264 -g 12 -bf 3 -pix_fmt yuv420p", "a.avs", "DirectShowSource(\"a.mp4\")\r\n"},
        {"a.mpg", "-c:v mpeg2video -g 12 -bf 2", "a.d2v", "project\r\n1\r\na.mpg\r\n"},
    };
    constexpr int frames = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        test::OpenedSource opened;
        const auto video = test::make_clip(opened.folder / c.video, {.frames = frames, .options = c.options});
        const std::string expected = test::decode_clip(video, c.format == ChromaFormat::yuv420 ? "yuv420p" : "yuv422p");
        opened.open(opened.folder.write(c.input, c.text), c.format);
        ASSERT_EQ(opened.source.info.frame_count, frames);
        // None of the steps shares a factor with 40, so each visits all frames once: 1 goes
        // forwards, 39 goes backwards as 0, 39, 38, and 17 jumps as 0, 17, 34, 11, further than a
        // group of 12 pictures.
        for (int step : {1, frames - 1, 17}) {
            for (int i = 0; i < frames; ++i) {
                const int frame = i * step % frames;
                opened.fetch(frame);
                std::string planes;
                for (int plane = 0; plane < plane_count; ++plane)
                    planes.append(opened.picture[plane],
                                  opened.picture[plane] + opened.settings.geometry.plane_size(plane));
                // The reference holds the frames back to back, each with its three planes in
                // order, so frame n starts at n times the size of one.
                ASSERT_TRUE(planes == expected.substr(frame * planes.size(), planes.size())) << frame;
            }
        }
        EXPECT_EQ(opened.errors.str(), "");
    }
}

}  // namespace
}  // namespace movra
