// A pass that can't go on stops, and says why.
#include <gtest/gtest.h>

#include "tests/encoder/passes/encode.h"

namespace movra {
namespace {

// A Linux device that opens like a file but fails each write for lack of space.
constexpr const char* full_disk = "/dev/full";

void fill(platform::RecordFile& file) { ASSERT_TRUE(file.create(full_disk)); }

void fill(platform::TextFile& file) {
    // Lets go of whatever file the object held before it is opened anew on the full device.
    file = {};
    ASSERT_TRUE(file.open(full_disk, platform::TextFile::Mode::append));
}

// Each case swaps one file of the session between set-up and the run. The run must then return
// that file's code, stop early and leave the matching message as the last line of the log.
TEST(Failures, AFullDiskStopsThePassAtAnyOfItsFiles) {
    struct Case {
        int frames;  // two are too few to fill a record, so only the flush can fail
        // A plain function pointer suffices, since the lambdas below capture nothing.
        void (*fill_file)(RunFiles&);
        StatusCode code;
    };
    const Case cases[] = {
        {200, [](RunFiles& files) { fill(files.output); }, StatusCode::output_write_failed},
        {2, [](RunFiles& files) { fill(files.output); }, StatusCode::output_write_failed},
        {2, [](RunFiles& files) { fill(files.dbs); }, StatusCode::output_write_failed},
        {200, [](RunFiles& files) { fill(files.lossless); }, StatusCode::lossless_write_failed},
        {2, [](RunFiles& files) { fill(files.lossless); }, StatusCode::lossless_write_failed},
        {200, [](RunFiles& files) { fill(files.frame_log); }, StatusCode::frame_log_write_failed},
        {200, [](RunFiles& files) { fill(files.scd_file); }, StatusCode::scd_write_failed},
    };
    for (const Case& each : cases) {
        // The trace shows the case's index, which needs `each` to be a reference into the array.
        SCOPED_TRACE(&each - cases);
        Encode encode({.frames = each.frames, .noise = 20, .cuts = {70}},
                      "*BITRATE 200\n*PROFILE fast\n*LOSSLESS\n*FRAMELOG\n*SCENEFILE");
        each.fill_file(encode.session.files);
        EXPECT_EQ(encode.run(), each.code);
        EXPECT_LT(encode.gops.size(), 8);
        EXPECT_EQ(platform::read_lines(encode.folder / "log.txt")->back(),
                  " *** ERROR, " + Failure{each.code}.message());
    }
}

TEST(Failures, AQuitStopsThePassWithinAGop) {
    Encode encode({.frames = 200}, "*CQ 4");
    int gops = 0;
    // Replaces the recording observer, so `encode.gops` stays empty and the GOPs are counted here.
    encode.session.gop_observer = [&](const Gop&) {
        if (++gops == 2) encode.control.request_quit();
    };
    EXPECT_EQ(encode.run(), StatusCode::aborted);
    // The quit is requested from within the second GOP's callback, so a count of 2 shows that no
    // third GOP was handed over.
    EXPECT_EQ(gops, 2);
}

}  // namespace
}  // namespace movra
