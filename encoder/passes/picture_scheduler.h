// Runs the picture coders over a GOP.
#pragma once

#include <functional>
#include <list>
#include <span>

#include "encoder/base/run_control.h"
#include "encoder/coding/picture_coder.h"

namespace movra {

// The anchors are coded one after another on the calling thread. With `smp_flag`, a B picture starts as soon as its
// anchors are done and runs alongside what follows; every picture writes only its own context. Returns the B pictures
// that may still run: each rethrows its Failure when waited for, and the jobs and the setup must outlive them.
// `prepare` sees each job when its references are complete, on the calling thread; `begin` sees it on the thread that
// codes it, just before. Throws a Failure when a coder fails or the run is to quit.
std::list<Batch> start_pictures(const CodingSetup& setup, const RunControl& control, std::span<PictureJob> jobs,
                                const std::function<void(PictureJob&, int position)>& prepare = {},
                                const std::function<void(PictureJob&, int position)>& begin = {});

// Until all have ended, the calling thread codes those that no thread has started, the last first. Those are the ones
// that the pool would reach last, and their anchors the ones that this thread coded last.
void wait_for_pictures(std::list<Batch>& b_pictures);

// All have ended on return.
void code_pictures(const CodingSetup& setup, const RunControl& control, std::span<PictureJob> jobs,
                   const std::function<void(PictureJob&, int position)>& prepare = {},
                   const std::function<void(PictureJob&, int position)>& begin = {});

}  // namespace movra
