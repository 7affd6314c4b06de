// One GOP on its way through the GOP loop.
#pragma once

#include <vector>

#include "encoder/base/gop_decision.h"
#include "encoder/base/thread_context.h"
#include "encoder/rate/fine_steps.h"
#include "encoder/rate/first_pass_sizes.h"
#include "encoder/rate/gop_tables.h"
#include "encoder/rate/picture_quants.h"
#include "encoder/rate/pulldown.h"

namespace movra {

// What the first pass settles about a GOP, and the second takes over.
struct GopStructure {
    GopDecision decision;
    GopTables tables;
    GopPulldown pulldown;
    QuantMatrices matrices;
};

struct Gop : GopStructure {
    int length() const { return decision.length; }
    int end_picture() const { return first_picture + length(); }

    // As last coded, in coding order.
    std::vector<PictureSize> picture_sizes() const;
    int64_t picture_bits() const;
    int64_t gop_bitrate(double frame_rate) const;
    QuantMatrices coded_matrices() const { return scaled_matrices(matrices, matrix_sixteenths); }  // as in its headers

    int index = 0;          // within the pass, from 0
    int first_picture = 0;  // the pictures of the pass before it
    PictureQuants quants;
    int matrix_sixteenths = unscaled_matrices;  // its matrices' scale, for steps between codes
    BitWriter stream_header_bytes;
    std::vector<PictureJob> jobs;  // in coding order
};

}  // namespace movra
