/*
 * Measures a picture against the one before it and turns the sums into the slot's record. The
 * macroblock loop comes first: it writes an entry for each macroblock, adds up luma activity and
 * SAD, and returns the field totals. From those totals the picture is then judged interlaced or
 * not, which can overwrite the macroblocks' own field flags. Chroma adds just its SADs. The
 * signature stands apart from all this: it reads the planes and leaves no trace in the record.
 */
#include "encoder/input/analysis.h"

#include "encoder/base/numbers.h"
#include "encoder/input/analysis_kernels.h"

namespace movra {
namespace {

// Bounds on the ratio between the two fields.
constexpr float strongly_split_ratio = 2.0f;  // of a macroblock's spreads
constexpr float alternate_scan_ratio = 1.1f;  // the same, on average
constexpr float flicker_ratio = 1.1f;         // of the picture's brightness

constexpr float field_heavy_share = 0.1f;  // of strongly split macroblocks

// How the two fields of a picture compare, summed over its macroblocks.
struct FieldTotals {
    int top_sum = 0;
    int bottom_sum = 0;
    float ratio_sum = 0;
    int strongly_split = 0;
    int over_weight = 0;
};

// The ratio above which a macroblock is a field macroblock.
float field_weight(const EncSettings& settings) {
    if (settings.dv_source_flag) return 1.1f;
    return settings.interlaced_flag ? 1.2f : strongly_split_ratio;
}

FieldTotals analyse_macroblocks(RingSlot& slot, const Picture& previous, const EncSettings& settings) {
    const Geometry& geometry = settings.geometry;
    const auto field_stats_mb = analysis_kernels(settings.simd_level).field_stats_mb;
    const float weight = field_weight(settings);
    PictureRecord& record = slot.picture_record;
    // These two grow by addition below, and the slot comes round again for later frames, so they
    // must start from zero.
    record.frame_activity = record.luma_sad = 0;

    FieldTotals totals;
    auto entry = record.macroblocks.begin();
    for (int row = 0; row < geometry.mb_height; ++row) {
        int row_activity = 0;
        for (int column = 0; column < geometry.mb_width; ++column) {
            const int at = geometry.mb_offset(0, {16 * column, 16 * row});
            const auto [top, bottom, whole] =
                field_stats_mb(slot.planes.luma() + at, previous.luma() + at, geometry.frame_width);
            // Spreads of 3000 and 2000 give 1.5: a field macroblock at the interlaced weight of
            // 1.2, but not a strongly split one.
            const float ratio = ratio_of(top.spread, bottom.spread);
            *entry++ = {.field_mb = ratio > weight, .mb_activity = whole.spread, .mb_pixel_sum = whole.sum};
            // Shifted for each macroblock before adding, so a spread of 1000 counts as 3 and the
            // fractions are dropped one by one.
            row_activity += whole.spread >> 8;
            record.frame_activity += whole.spread;
            record.luma_sad += whole.sad;
            totals.top_sum += top.sum;
            totals.bottom_sum += bottom.sum;
            totals.ratio_sum += ratio;
            totals.strongly_split += ratio > strongly_split_ratio;
            totals.over_weight += ratio > weight;
        }
        record.row_activity[row] = row_activity;
    }
    // The two fields share out all rows of the picture, so their sums add up to the whole.
    record.luma_sum = totals.top_sum + totals.bottom_sum;
    return totals;
}

// Overrides what the macroblock loop found. field_mb_count and field_heavy stay as
// decide_interlace set them.
void force_fields(PictureRecord& record, bool fields) {
    for (MbAnalysisEntry& entry : record.macroblocks) entry.field_mb = fields;
    record.field_mb_percent = fields ? 100 : 0;
    record.interlaced_picture = record.alternate_scan_picture = fields;
}

void decide_interlace(PictureRecord& record, const FieldTotals& totals, const EncSettings& settings) {
    const int mb_count = settings.geometry.mb_count;
    const auto macroblocks = static_cast<float>(mb_count);
    record.field_mb_count = settings.progressive_flag ? 0 : totals.over_weight;
    // With 1350 macroblocks the bound is 135, so it takes 136 strongly split ones.
    record.field_heavy = totals.strongly_split > nint(field_heavy_share * macroblocks);

    // These settings come before the brightness test, so a flickering picture is still coded
    // without fields under them.
    if (settings.progressive_flag || settings.pulldown_flag) {
        force_fields(record, false);
    } else if (ratio_of(totals.top_sum / mb_count, totals.bottom_sum / mb_count) > flicker_ratio) {
        force_fields(record, true);
    } else {
        record.field_mb_percent = nint(static_cast<float>(100 * record.field_mb_count) / macroblocks);
        // A single strongly split macroblock is enough here, unlike for field_heavy.
        record.interlaced_picture = totals.strongly_split > 0 || settings.dv_source_flag || settings.interlaced_flag;
        // An interlaced picture takes the alternate scan in any case; the mean ratio matters just
        // for the others.
        record.alternate_scan_picture =
            record.interlaced_picture || totals.ratio_sum / macroblocks > alternate_scan_ratio;
    }
}

}  // namespace

int signature_of(const Picture& picture, const EncSettings& settings) {
    const Geometry& geometry = settings.geometry;
    // Halving before multiplying keeps the block on a macroblock boundary, as the aligned loads
    // need: a width of 45 macroblocks gives 22 * 16 = 352.
    const int signature_x = geometry.mb_width / 2 * 16, signature_y = geometry.mb_height / 2 * 16;
    const uint8_t* block = picture.luma() + geometry.mb_offset(0, {signature_x, signature_y});
    return analysis_kernels(settings.simd_level).block_sum_16x16(block, geometry.frame_width);
}

void analyse_picture(RingSlot& slot, const Picture& previous, const EncSettings& settings) {
    PictureRecord& record = slot.picture_record;
    // The macroblock entries must be complete before the decision, which may overwrite their field
    // flags.
    decide_interlace(record, analyse_macroblocks(slot, previous, settings), settings);
    const auto plane_sad = analysis_kernels(settings.simd_level).plane_sad;
    record.cb_sad = plane_sad(slot.planes[1], previous[1], settings.geometry.chroma_size);
    record.cr_sad = plane_sad(slot.planes[2], previous[2], settings.geometry.chroma_size);
    record.analysed = true;
}

}  // namespace movra
