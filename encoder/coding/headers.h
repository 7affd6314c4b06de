// The headers above the slices: ISO/IEC 13818-2 clauses 6.2.2 and 6.2.3. Each ends on a byte boundary.
#pragma once

#include "encoder/base/bit_io.h"
#include "encoder/coding/slice_writer.h"

namespace movra {

struct GopHeader {
    int frames_before;  // as displayed: pulldown shows five for every four pictures
    bool closed;
};

// The full set that precedes every GOP, so that a player can start at any. The first also carries the banner.
void put_stream_headers(BitWriter& bits, const EncSettings& settings, const QuantMatrices& matrices, GopHeader gop);

// The picture header with its extensions.
void put_picture_headers(BitWriter& bits, const EncSettings& settings, const PictureJob& job,
                         const PictureSyntax& syntax);

void put_sequence_end_code(BitWriter& bits);

}  // namespace movra
