// Reads a picture's record of the pass database back into its context; coding/side_info.cpp wrote it.
#pragma once

#include "encoder/base/record_stream.h"
#include "encoder/base/settings.h"
#include "encoder/base/thread_context.h"

namespace movra {

// A damaged database is reported like one that can't be read.
inline void dbs_require(bool sound) {
    if (!sound) throw Failure{StatusCode::dbs_read_failed};
}

inline int dbs_get_within(RecordReader& dbs, int bits, int64_t lowest, int64_t highest) {
    const uint32_t value = dbs.getbits(bits);
    dbs_require(value >= lowest && value <= highest);
    return static_cast<int>(value);
}

// What the database holds of a picture's context, read ahead into a place of its own while the contexts are still
// being coded.
struct RecordedPicture {
    explicit RecordedPicture(const Geometry& geometry) : macroblocks(geometry.mb_count) {}

    PictureType picture_type = PictureType::none;
    FCodes f_codes;  // those of the pass database
    bool interlaced = false;
    bool alternate_scan = false;
    int pass1_picture_bytes = 0;
    std::vector<MacroblockRecord> macroblocks;  // only the fields that the database carries
};

// Every vector that it leaves stays inside the picture, and within what the search could have found.
void dbs_read_picture(RecordReader& dbs, const EncSettings& settings, PictureType type, PictureRecord& source,
                      RecordedPicture& picture);

// Into the context, whose other fields stay as they are: the picture's own fields, and apart from them its
// macroblocks', which are nearly all of the work and may wait for the thread that codes the picture.
void restore_picture(const RecordedPicture& picture, ThreadContext& context);
void restore_macroblocks(const RecordedPicture& picture, const EncSettings& settings, ThreadContext& context);

}  // namespace movra
