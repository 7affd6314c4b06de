/*
 * Checks analyse_picture on small 4:2:0 pictures whose field differences are known by
 * construction. slot_with builds a slot, each test analyses it against the planes of a preceding
 * picture, and the results are read back from the slot's own picture_record. One test runs a table
 * of pictures and settings flags through the field and scan decisions, the other compares sums
 * that can be worked out by hand.
 */
#include "encoder/input/analysis.h"

#include <gmock/gmock.h>

namespace movra {
namespace {

using testing::ElementsAre, testing::FieldsAre;

constexpr Geometry geometry(80, 64, ChromaFormat::yuv420);  // 20 macroblocks

// Luma 100, but the bottom field of the first macroblocks swings by `swing` about 100 + `offset`.
// The ratio of their spreads is then 1 + swing^2 / 5,000 or (1 + offset / 100)^2.
RingSlot slot_with(int macroblocks, int swing, int offset = 0) {
    RingSlot slot(geometry);
    for (int i = 0; i < geometry.luma_size; ++i) {
        const int x = i % geometry.frame_width, y = i / geometry.frame_width;
        // Macroblocks count in raster order: the sample at x 20, y 17 lies in number 1 * 5 + 1 =
        // 6, so it differs only if `macroblocks` is at least 7.
        const bool differs = y % 2 && y / 16 * geometry.mb_width + x / 16 < macroblocks;
        slot.planes.luma()[i] = 100 + (differs ? offset + (x % 2 ? swing : -swing) : 0);
    }
    return slot;
}

// Neighbouring cases lie on either side of a limit: under interlaced_flag a swing of 33 gives 1 +
// 1,089 / 5,000 = 1.22 and marks its macroblocks, while 30 gives 1.18 and marks none.
TEST(Analysis, DecidesFieldsAndScanByTheSettings) {
    const auto interlaced = &EncSettings::interlaced_flag, dv = &EncSettings::dv_source_flag,
               progressive = &EncSettings::progressive_flag, pulldown = &EncSettings::pulldown_flag;
    const struct {
        RingSlot slot;
        bool EncSettings::*flag;
        std::array<int, 6> expected;  // marked, counted, percent, interlaced, alternate scan, field-heavy
    } cases[] = {
        {slot_with(0, 0), nullptr, {0, 0, 0, 0, 0, 0}},          {slot_with(2, 80), nullptr, {2, 2, 10, 1, 1, 0}},
        {slot_with(3, 80), nullptr, {3, 3, 15, 1, 1, 1}},        {slot_with(3, 70), nullptr, {0, 0, 0, 0, 1, 0}},
        {slot_with(2, 70), nullptr, {0, 0, 0, 0, 0, 0}},         {slot_with(5, 33), interlaced, {5, 5, 25, 1, 1, 0}},
        {slot_with(5, 30), interlaced, {0, 0, 0, 1, 1, 0}},      {slot_with(5, 24), dv, {5, 5, 25, 1, 1, 0}},
        {slot_with(20, 0, 11), nullptr, {20, 0, 100, 1, 1, 0}},  {slot_with(20, 0, 9), nullptr, {0, 0, 0, 0, 1, 0}},
        {slot_with(20, 0, 60), progressive, {0, 0, 0, 0, 0, 1}}, {slot_with(20, 0, 60), pulldown, {0, 20, 0, 0, 0, 1}},
        {RingSlot(geometry), interlaced, {0, 0, 0, 1, 1, 0}},
    };
    for (int number = 0; auto [slot, flag, expected] : cases) {
        EncSettings settings;
        settings.geometry = geometry;
        if (flag) settings.*flag = true;
        // With the slot as its own predecessor there are no differences between pictures, only
        // between fields.
        analyse_picture(slot, slot.planes, settings);
        const PictureRecord& r = slot.picture_record;
        const int marked = std::ranges::count(r.macroblocks, true, &MbAnalysisEntry::field_mb);
        const std::array<int, 6> actual = {
            marked,       r.field_mb_count, r.field_mb_percent, r.interlaced_picture, r.alternate_scan_picture,
            r.field_heavy};
        EXPECT_EQ(actual, expected) << "case " << number;
        ++number;
    }
}

TEST(Analysis, SumsActivityAndDifferencesAnewForEachPicture) {
    EncSettings settings;
    settings.geometry = geometry;
    RingSlot slot = slot_with(7, 10), previous = slot_with(0, 0);
    previous.planes[1][5] = 3;
    previous.planes[2][9] = 4;
    // The second run would double any sum that the analysis did not start afresh.
    for (int time = 0; time < 2; ++time) analyse_picture(slot, previous.planes, settings);

    const PictureRecord& record = slot.picture_record;
    // The last macroblock that differs: 128 bottom-field samples are 10 off the mean, and their
    // swings cancel out in the sum of 256 * 100.
    EXPECT_THAT(record.macroblocks[6], FieldsAre(false, 128 * 10 * 10, 25600));
    // 12,800 over 256 samples makes 50 a macroblock; five of the seven fill the first row, two
    // begin the second.
    EXPECT_THAT(record.row_activity, ElementsAre(5 * 50, 2 * 50, 0, 0));
    EXPECT_EQ(record.frame_activity, 7 * 12800);
    EXPECT_THAT((std::array{record.luma_sum, record.luma_sad, record.cb_sad, record.cr_sad}),
                ElementsAre(20 * 25600, 7 * 1280, 3, 4));

    slot.planes.luma()[32 * geometry.frame_width + 32] += 1;
    EXPECT_EQ(signature_of(slot.planes, settings), 25601);
}

}  // namespace
}  // namespace movra
