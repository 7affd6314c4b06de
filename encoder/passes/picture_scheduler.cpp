/*
 * Codes a GOP's pictures in job order, handing B-pictures to the workers when threading is on and
 * coding the others on the calling thread. A reference picture is thus complete before later jobs
 * start.
 */
#include "encoder/passes/picture_scheduler.h"

namespace movra {

std::list<Batch> start_pictures(const CodingSetup& setup, const RunControl& control, std::span<PictureJob> jobs,
                                const std::function<void(PictureJob&, int position)>& prepare,
                                const std::function<void(PictureJob&, int position)>& begin) {
    // Batches outlive this call, so `setup`, `control` and the storage behind `jobs` must last
    // until they finish; `begin` is copied.
    const auto code = [&setup, &control, begin, jobs](int position) {
        control.checkpoint();
        if (begin) begin(jobs[position], position);
        code_picture(setup, jobs[position]);
        if (jobs[position].result != StatusCode::success) throw Failure{jobs[position].result};
    };
    std::list<Batch> b_pictures;
    for (int position = 0; position < std::ssize(jobs); ++position) {
        // `prepare` runs here, in job order, whereas `begin` runs on whichever thread codes the
        // picture.
        if (prepare) prepare(jobs[position], position);
        if (jobs[position].type == PictureType::b && setup.settings.smp_flag) {
            b_pictures.emplace_back(setup.workers, Urgency::b_picture, 1, [code, position](int) { code(position); });
        } else {
            code(position);
        }
    }
    return b_pictures;
}

void wait_for_pictures(std::list<Batch>& b_pictures) {
    // Helps from the back, away from the batches queued first, and stops when `help` returns
    // false.
    for (auto picture = b_pictures.rbegin(); picture != b_pictures.rend() && picture->help(); ++picture) {
    }
    for (Batch& picture : b_pictures) picture.wait();
}

void code_pictures(const CodingSetup& setup, const RunControl& control, std::span<PictureJob> jobs,
                   const std::function<void(PictureJob&, int position)>& prepare,
                   const std::function<void(PictureJob&, int position)>& begin) {
    std::list<Batch> b_pictures = start_pictures(setup, control, jobs, prepare, begin);
    wait_for_pictures(b_pictures);
}

}  // namespace movra
