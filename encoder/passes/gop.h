// One GOP on its way through the GOP loop.
#pragma once

#include <functional>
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
    // Those that the type's pictures code over: the sequence header carries the I picture's, and a picture whose
    // non-intra matrix differs from that of the picture before it loads its own in its header. The intra matrix is the
    // I picture's in every picture: outside I pictures intra macroblocks are few, and it needs no load.
    QuantMatrices coded_matrices(PictureType type = PictureType::i) const {
        QuantMatrices coded = scaled_matrices(matrices, matrix_sixteenths[type]);
        coded.intra_matrix = scaled_matrices(matrices, matrix_sixteenths.i).intra_matrix;
        return coded;
    }

    int index = 0;          // within the pass, from 0
    int first_picture = 0;  // the pictures of the pass before it
    PictureQuants quants;
    MatrixSixteenths matrix_sixteenths;  // for steps between codes
    BitWriter stream_header_bytes;
    std::vector<PictureJob> jobs;  // in coding order
    // Where the GOP's pictures take their macroblocks' decisions from records: brings them into the context of the
    // picture at a position in coding order, on the thread that codes it, before its first coding.
    std::function<void(int position)> restore_macroblocks = {};
};

}  // namespace movra
