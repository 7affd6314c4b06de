/*
 * Adds up accepted GOPs for the log and the bitrate check; each must be counted exactly once, as
 * nothing can be taken back.
 */
#include "encoder/passes/pass_statistics.h"

#include <algorithm>

#include "encoder/base/numbers.h"

namespace movra {

int64_t PassStatistics::average_bitrate(double frame_rate) const {
    // 10,000,000 bits in 50 frames at 25 frames per second give 5000.
    return nint<int64_t>(stream_picture_bits * frame_rate / (frames_coded * 1000.0));
}

void count_gop(PassStatistics& statistics, const Gop& gop, double frame_rate) {
    ++statistics.gop_counter;
    statistics.frames_coded += gop.length();
    for (const PictureJob& job : gop.jobs) {
        ++statistics.picture_type_counts[static_cast<int>(job.type)];
        // The quantiser is held in thousandths, so 3500 enters as 3.5, together with the matrix
        // scale of its picture type.
        statistics.quant_sum += step_of_coded(job.quantiser_x1000 / 1000.0f, gop.matrix_sixteenths[job.type]);
    }
    statistics.stream_picture_bits += gop.picture_bits();
    statistics.gop_bitrate = gop.gop_bitrate(frame_rate);
    statistics.minimum_bitrate = std::min(statistics.minimum_bitrate, statistics.gop_bitrate);
    statistics.maximum_bitrate = std::max(statistics.maximum_bitrate, statistics.gop_bitrate);
}

}  // namespace movra
