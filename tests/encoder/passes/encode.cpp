/*
 * Sets up a whole session from a synthetic clip and ini lines, runs its passes and keeps what each
 * accepted GOP leaves behind. The constructor installs an observer that fills `gops` and
 * `reconstructed` while a pass runs. The bitrate and the decoding check read the stream back from
 * the temp folder, so they need a finished run.
 */
#include "tests/encoder/passes/encode.h"

#include <gtest/gtest.h>

#include "encoder/app/init_session.h"
#include "encoder/passes/drivers.h"

namespace movra {

Encode::Encode(const test::SyntheticClip& clip, const std::string& ini) {
    const std::string here = folder.path();
    GivenSettings given;
    read_ini_lines(given,
                   platform::split_lines("*PRIORITY normal\n*SMP\n*INPUT " + clip.write(folder / "in.avs").string() +
                                         "\n*OUTPUT " + here + "/out.m2v\n*DBPATH " + here + "\n*LLPATH " + here +
                                         "\n*LOGFILE " + here + "/log.txt\n" + ini));
    init_session(session, given);
    session.gop_observer = [this](const Gop& gop) {
        gops.push_back({gop, gop.first_picture, gop.gop_bitrate(session.settings.frame_rate), gop.quants,
                        gop.coded_matrices(), gop.matrix_sixteenths});
        // A job's temporal reference counts from its GOP's first picture in display order:
        // reference 2 in a GOP that begins at picture 12 fills entry 14.
        reconstructed.resize(gop.end_picture());
        for (const PictureJob& job : gop.jobs)
            reconstructed[gop.first_picture + job.temporal_reference] = job.context->recon_planes;
    };
}

StatusCode Encode::run_pass1() { return encode_pass1(session); }

StatusCode Encode::run() {
    // An empty `gops` is taken to mean that pass 1 is still to run. After a call of run_pass1()
    // this goes straight to pass 2, provided that the observer still records.
    const StatusCode code = gops.empty() ? run_pass1() : StatusCode::success;
    if (code != StatusCode::success || session.settings.pass_count() == 1) return code;
    gops.clear();
    return encode_pass2(session);
}

double Encode::kbit_per_second() const {
    // Bytes to bits, over the clip's duration: 10,000 bytes for 100 frames at 25 a second make 20
    // kbit/s.
    return stream().size() * 8 * session.settings.frame_rate / session.settings.frames_to_encode() / 1000;
}

test::DecodedStream expect_decodes_as_reconstructed(const Encode& encode) {
    test::DecodedStream decoded = test::decode_mpeg2(encode.stream());
    EXPECT_EQ(decoded.pictures.size(), encode.session.settings.frames_to_encode());
    // Stops after the first bad picture. A wrong picture count has failed already, so the loop
    // doesn't index `reconstructed` by it.
    for (size_t i = 0; i < decoded.pictures.size() && !testing::Test::HasFailure(); ++i) {
        for (int plane = 0; plane < plane_count; ++plane) {
            // Two sound inverse DCTs differ by one in a few samples, which adds up along a chain of P pictures.
            const std::vector<uint8_t>& samples = decoded.pictures[i].planes[plane];
            EXPECT_LE(test::largest_difference(samples, encode.reconstructed[i][plane]), 4) << "picture " << i;
            // Catches small errors spread widely: a plane that is off by one everywhere passes the
            // limit of 4 but has a mean square of 1.
            EXPECT_LE(test::mean_squared_difference(samples, encode.reconstructed[i][plane]), 0.6) << "picture " << i;
        }
    }
    return decoded;
}

}  // namespace movra
