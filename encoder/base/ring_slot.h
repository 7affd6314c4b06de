// One source picture of the look-ahead ring, with what the analysis found in it.
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/base/planes.h"

namespace movra {

struct MbAnalysisEntry {
    bool field_mb = false;  // its two fields differ
    int mb_activity = 0;    // 256 times the variance of its luma
    int mb_pixel_sum = 0;
};

struct PictureRecord {
    std::vector<MbAnalysisEntry> macroblocks;
    std::vector<int> row_activity;  // per macroblock row, the sum of its variances
    int64_t frame_activity = 0;
    int source_frame = 0;
    int luma_sum = 0;
    int luma_sad = 0;  // these three against the frame before
    int cb_sad = 0;
    int cr_sad = 0;
    int field_mb_count = 0;
    int field_mb_percent = 0;
    bool interlaced_picture = false;
    bool alternate_scan_picture = false;
    bool field_heavy = false;  // too interlaced for its scene score to be trusted
    bool analysed = false;     // the entries are those of the frame in the planes
};

struct RingSlot {
    explicit RingSlot(const Geometry& geometry) : planes(geometry) {
        picture_record.macroblocks.resize(geometry.mb_count);
        picture_record.row_activity.resize(geometry.mb_height);
    }

    Picture planes;
    PictureRecord picture_record;
};

}  // namespace movra
