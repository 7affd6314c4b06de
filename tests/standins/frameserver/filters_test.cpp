/*
 * Runs scripts in the frame server and compares their pictures with painted ones. paint turns a
 * formula for frame, plane and position into script text, so a filter call can be appended to it,
 * and the expected picture is a second formula. Most comparisons go through expect_same and are
 * exact, while resizing and the mixing of chroma allow a difference of 2. The last test turns to
 * the memory limit and the identity of the frames handed out.
 */
#include <cmath>
#include <numbers>

#include "tests/standins/frameserver/server.h"

namespace test {
namespace {

using platform::PClip;
using testing::ElementsAre;

class Filters : public Server {
protected:
    // Every sample of a small picture differs from its neighbours in space and time.
    static int pattern(int n, int plane, int x, int y) { return 7 * n + 60 * plane + x + 16 * y; }

    // Only the script under test gets the plugins in front. The expected one has to do without
    // them.
    void expect_same(const std::string& script, const std::string& expected) {
        EXPECT_EQ(frames(open(load_plugins + script)), frames(open(expected))) << script;
    }

    // The first luma sample of each frame.
    std::vector<int> first_samples(const PClip& clip) {
        std::vector<int> samples;
        for (const std::string& frame : frames(clip)) samples.push_back(uint8_t(frame[0]));
        return samples;
    }
};

TEST_F(Filters, CropAndAddBordersMoveAllPlanes) {
    const std::string source = paint(16, 12, 2, pattern);
    // A negative width is counted from the right edge: 16 - 4 - 2 leaves 10 columns. The chroma
    // planes have half the resolution, so they move by 2 and 1 instead of 4 and 2.
    expect_same(source + ".Crop(4,2,-2,6)", paint(10, 6, 2, [](int n, int p, int x, int y) {
                    return pattern(n, p, x + (p ? 2 : 4), y + (p ? 1 : 2));
                }));
    expect_same(source + ".AddBorders(2,4,6,8)", paint(24, 24, 2, [](int n, int p, int x, int y) {
                    // The picture grows to 2 + 16 + 6 by 4 + 12 + 8, which is 24 by 24. In the
                    // chroma planes it starts at 1, 2, and the border is black: 16 for luma and
                    // 128 for chroma.
                    const int step = p ? 2 : 1, inner_x = x - 2 / step, inner_y = y - 4 / step;
                    const bool inside = inner_x >= 0 && inner_x < 16 / step && inner_y >= 0 && inner_y < 12 / step;
                    return inside ? pattern(n, p, inner_x, inner_y) : p ? 128 : 16;
                }));
}

TEST_F(Filters, FieldsComeTopFirstAndWeaveBack) {
    const std::string source = paint(16, 12, 3, pattern);
    // Picture n / 2 gives the field and n % 2 its first row: field 3 has the odd rows of picture
    // 1.
    expect_same(source + ".SeparateFields",
                paint(16, 6, 6, [](int n, int p, int x, int y) { return pattern(n / 2, p, x, 2 * y + n % 2); }));
    // Even and odd fields are taken apart and interleaved again, which restores their order, so
    // Weave must give back the source exactly.
    expect_same(source + ".SeparateFields\nInterleave(SelectEven,SelectOdd).Weave", source);
}

TEST_F(Filters, ChooseFramesAndRates) {
    // Every sample holds the number of its frame, so the first samples of a result tell which
    // frames it took.
    const std::string source = paint(2, 2, 5, [](int n, int, int, int) { return n; }) + "\n";
    // The rates follow from a source of 25 frames per second. In Interleave the shorter clip
    // repeats its last frame, 3, until the longer one ends. ChangeFPS to 30000/1001 takes the
    // source frame at or before each moment: frame 1 falls at 0.83 and repeats 0, frame 5 falls at
    // 4.17 and takes 4.
    const std::tuple<std::string, std::string, std::vector<int>> cases[] = {
        {"SelectEven", "25/2", {0, 2, 4}},
        {"SelectOdd", "25/2", {1, 3}},
        {"Interleave(last,SelectOdd)", "50/1", {0, 1, 1, 3, 2, 3, 3, 3, 4}},
        {"AssumeFPS(23.976)", "24000/1001", {0, 1, 2, 3, 4}},
        {"AssumeFPS(2997,125)", "2997/125", {0, 1, 2, 3, 4}},
        {"ChangeFPS(12.5)", "25/2", {0, 2, 4}},
        {"ChangeFPS(30000,1001)", "30000/1001", {0, 0, 1, 2, 3, 4}},
    };
    for (const auto& [call, rate, order] : cases) {
        const PClip clip = open(source + call);
        EXPECT_THAT(describe(clip), testing::HasSubstr(" " + rate + " ")) << call;
        EXPECT_EQ(first_samples(clip), order) << call;
    }
}

TEST_F(Filters, ResizingKeepsAWaveInPlace) {
    // Two periods across and one down, given as fractions of the picture, so the same wave can be
    // painted at any size as the ideal result.
    const auto wave = [](int width, int height) {
        return [=](int, int p, int x, int y) {
            // Chroma lies on the even luma columns, and between two rows.
            const double across = (p ? 2 * x + 0.5 : x + 0.5) / width, down = (p ? 2 * y + 1 : y + 0.5) / height;
            return std::lround(128 + 50 * std::cos(4 * std::numbers::pi * across) +
                               50 * std::cos(2 * std::numbers::pi * down));
        };
    };
    const std::string source = paint(96, 64, 1, wave(96, 64));
    // One size enlarges and the other reduces. At width 160 the wave changes by up to 4 from one
    // luma column to the next, so a shift by a whole column would exceed the tolerance of 2.
    for (const auto& [width, height] : {std::pair{160, 100}, {48, 36}}) {
        const std::string call = ".LanczosResize(" + std::to_string(width) + "," + std::to_string(height) + ")";
        const std::string got = frame(open(source + call), 0),
                          ideal = frame(open(paint(width, height, 1, wave(width, height))), 0);
        ASSERT_EQ(got.size(), ideal.size());
        for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(uint8_t(got[i]), uint8_t(ideal[i]), 2) << call << i;
    }
}

TEST_F(Filters, OnlyInterlacedConversionKeepsTheChromaOfTheFieldsApart) {
    // Chroma alternates by 100 from row to row, so each field has a flat colour of its own and any
    // mixing of the two shows.
    const std::string source =
        paint(16, 16, 1, [](int n, int p, int x, int y) { return p ? 50 * p + 100 * (y % 2) : pattern(n, p, x, y); });
    const std::string yuy2 = source + ".ConvertToYUY2(interlaced=true)";
    // A YUY2 row of 16 pixels takes 32 bytes, so this is the start of row 1. It belongs to the
    // bottom field and must have the chroma of that field, 150 and 200, beside its luma of 16 and
    // 17.
    const std::string second_row = frame(open(yuy2), 0).substr(32, 4);
    EXPECT_THAT(std::vector<uint8_t>(second_row.begin(), second_row.end()), ElementsAre(16, 150, 17, 200));
    expect_same(yuy2 + ".ConvertToYV12(interlaced=true)", source);
    // Skips the 256 luma bytes and four chroma rows of 8. Without interlacing, neighbouring rows
    // are averaged, and 50 and 150 become 100.
    EXPECT_NEAR(uint8_t(frame(open(yuy2 + ".ConvertToYV12"), 0)[16 * 16 + 4 * 8]), 100, 2);
}

TEST_F(Filters, ReinterpolationReplacesTheOddChromaColumns) {
    // Chroma columns come in equal pairs: 0, 0, 20, 20 and so on. Each odd one becomes the mean of
    // its even neighbours, as in 0, 10, 20, 30. Luma has the same pairs and must keep them. A
    // width of 14 gives seven chroma columns, so the last odd one still has a neighbour on its
    // right.
    expect_same(paint(14, 2, 1, [](int, int, int x, int) { return 20 * (x / 2); }) + ".ReInterpolate411",
                paint(14, 2, 1, [](int, int p, int x, int) { return p ? 10 * x : 20 * (x / 2); }));
}

TEST_F(Filters, DenoisingSmoothsWhatIsBelowItsThresholdsOnly) {
    const auto edge = [](int n, int, int x, int) { return x < 5 + n ? 60 : 180; };  // that moves
    // Specks of 3 sit in the middle frame alone, on every ninth column of row 2.
    const std::string speckled = paint(40, 8, 3, [&](int n, int p, int x, int y) {
        return edge(n, p, x, y) + (n == 1 && y == 2 && x % 9 == 2 ? 3 : 0);
    });
    expect_same(speckled + ".Convolution3D(preset=\"movieLQ\")", paint(40, 8, 3, edge));
    // Thresholds of 2 are below the specks of 3, so nothing may change.
    expect_same(speckled + ".Convolution3D(0,2,2,2,2)", speckled);

    const std::string flicker = load_plugins + paint(4, 4, 3, [](int n, int, int, int) { return n == 1 ? 112 : 100; });
    // The weights over time are 1, 2, 1. The middle frame gives (100 + 224 + 100) / 4 = 106. At
    // the ends the frame itself replaces the missing neighbour: (300 + 112) / 4 = 103. The
    // difference of 12 just equals the threshold and still counts.
    EXPECT_THAT(first_samples(open(flicker + ".Convolution3D(0,0,0,12,0,-1)")), ElementsAre(103, 106, 103));
    // A first argument of 1 weighs the three frames equally: (100 + 100 + 112) / 3 = 104.
    EXPECT_THAT(first_samples(open(flicker + ".Convolution3D(1,0,0,12,0,-1)")), ElementsAre(104, 104, 104));
    // With 1.5 as the last argument the middle frame keeps its 112, while the outer ones are
    // smoothed as before.
    EXPECT_THAT(first_samples(open(flicker + ".Convolution3D(0,0,0,12,0,1.5)")), ElementsAre(103, 112, 103));
}

TEST_F(Filters, SharpeningTouchesEdgesOnly) {
    const auto row = [&](std::vector<int> luma, int chroma) {
        return paint(10, 4, 1, [=](int, int p, int x, int) { return p ? chroma : luma[x]; });
    };
    // The bump of 4 at column 1 stays below the default threshold and must remain. The step from
    // 50 to 210 is the edge.
    const std::string source = row({50, 54, 50, 50, 50, 210, 210, 210, 210, 210}, 90);
    // Strength 128 moves the two columns at the step apart by 40 each. Strength 255 takes them to
    // the limits of a byte, 0 and 255.
    expect_same(source + ".Msharpen(strength=128)", row({50, 54, 50, 50, 10, 250, 210, 210, 210, 210}, 90));
    expect_same(source + ".Msharpen(strength=255)", row({50, 54, 50, 50, 0, 255, 210, 210, 210, 210}, 90));
    // The mask is two columns wide on either side of the step. The outer two are marked, but
    // sharpening leaves them alone because their surroundings are flat.
    expect_same(source + ".Msharpen(mask=true)", row({16, 16, 16, 235, 235, 235, 235, 16, 16, 16}, 128));
    expect_same(source + ".Msharpen(threshold=120)", source);

    const std::string dot =
        load_plugins + paint(8, 8, 1, [](int, int, int x, int y) { return x == 4 && y == 4 ? 160 : 0; });
    // Checks only that highq makes a difference to the mask of a single dot, not what the masks
    // look like.
    EXPECT_NE(frames(open(dot + ".Msharpen(30,mask=true)")), frames(open(dot + ".Msharpen(30,mask=true,highq=false)")));
}

TEST_F(Filters, TheMemoryLimitBoundsTheKeptPictures) {
    EXPECT_GT(environment->SetMemoryMax(0), 0);
    // A picture takes 460,800 bytes, so all eight need about 3.7 million. That fits into 64
    // megabytes but not into 2.
    const std::string source = load_plugins + paint(640, 480, 8, pattern) + "\nunused = Convolution3D";
    for (const auto& [megabytes, keeps_all] : {std::pair{64, true}, {2, false}}) {
        EXPECT_EQ(environment->SetMemoryMax(megabytes), megabytes);
        const PClip clip = open(source);
        // Holding this frame keeps its memory in use, so a picture made anew can't turn up at the
        // same address.
        const platform::PVideoFrame first = clip->GetFrame(0, environment.get());
        frames(clip);
        // The same address means that the picture was kept. A different one means that it was
        // dropped while the others were read and had to be made again.
        EXPECT_EQ(clip->GetFrame(0, environment.get())->y == first->y, keeps_all);
    }
}

}  // namespace
}  // namespace test
