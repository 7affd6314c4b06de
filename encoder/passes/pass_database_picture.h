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

// Every vector that it leaves stays inside the picture, and within what the search could have found.
void dbs_read_picture(RecordReader& dbs, const EncSettings& settings, PictureType type, PictureRecord& source,
                      ThreadContext& context);

}  // namespace movra
