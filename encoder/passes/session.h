// All that a run owns. Set-up opens and allocates it; the passes work on it; its end closes the files and deletes the
// temporary ones.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "encoder/base/reporter.h"
#include "encoder/base/run_control.h"
#include "encoder/base/settings.h"
#include "encoder/base/thread_context.h"
#include "encoder/input/frame_ring.h"
#include "encoder/input/source.h"
#include "encoder/passes/gop.h"
#include "encoder/rate/first_pass_sizes.h"
#include "platform/library.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace movra {

// "EXTMATRIX" of the adaptive-matrix library: the GOP's ratio index and mean luma in, both matrices in and out.
using ExtMatrix = void(int32_t* gop_ratio_index, int32_t* mean_luma, int16_t* intra_matrix, int16_t* nonintra_matrix);

// Those that the settings don't ask for stay closed.
struct RunFiles {
    platform::RecordFile output;
    platform::RecordFile dbs;
    platform::RecordFile lossless;
    platform::TextFile scd_file;
    platform::TextFile frame_log;
};

struct Session {
    Session(Reporter& reports_to, const RunControl& controlled_by) : reporter(reports_to), control(controlled_by) {}

    Reporter& reporter;
    const RunControl& control;
    EncSettings settings;
    Source source;
    RunFiles files;
    platform::Library matrix_library;
    ExtMatrix* extmatrix = nullptr;

    FrameRing frame_ring;
    FrameTables frame_tables;
    // By display position in the GOP, and three spares: the next GOP's I picture and the P picture after it are coded
    // into the last but one and the one before while this GOP's B pictures end, and the last holds the last anchor of
    // the GOP before.
    std::vector<ThreadContext> contexts;
    FirstPassSizes first_pass_sizes;

    // For checking the encoder against a decoder: sees every accepted GOP with all its pictures reconstructed.
    std::function<void(const Gop&)> gop_observer;
};

// The threads of a pass's pool, beside the one that runs the pass.
int pool_thread_count();

// Allocates the ring, the contexts and the tables for the final settings. Throws a Failure when memory runs out.
void alloc_work_arrays(Session& session);

}  // namespace movra
