/*
 * Formats the log sections that surround the passes: the header before them, a time for each pass,
 * the statistics after the writing pass, and warnings or failures. The functions hold no state;
 * they read the settings and the pass's statistics and hand finished text to the session's
 * reporter. Rates are kept in different units, bit/s for the GOP extremes and kbit/s for the
 * average, and are brought to kbit/s for display. The statistics and the bitrate check divide by
 * the frames coded, so they need a pass that has coded some.
 */
#include "encoder/passes/pass_log.h"

#include <cmath>

#include "encoder/base/fields.h"
#include "encoder/base/numbers.h"
#include "encoder/base/version.h"
#include "encoder/passes/settings_log.h"
#include "platform/system.h"

namespace movra {
namespace {

std::string time_text(double seconds) {
    return left_adjusted(format_hms(nint(seconds))) + " (" + fixed_text(seconds, 13, 2) + " s)";
}

void log_matrix(Reporter& reporter, std::string_view title, const QuantMatrix& matrix) {
    reporter.log(title);
    // The 64 entries are stored row by row, so row 2, column 3 is entry 19.
    for (int row = 0; row < 8; ++row) {
        std::string line;
        for (int column = 0; column < 8; ++column) line += integer_field(matrix[8 * row + column], 4);
        reporter.log(line);
    }
    reporter.log();
}

void log_matrices(Reporter& reporter, const EncSettings& settings) {
    reporter.log();
    // Changing matrices belong to the single GOPs, so there is no one pair to print for the whole
    // stream.
    if (settings.matrices_change()) {
        reporter.log("adapted intra matrix used");
        reporter.log("adapted non-intra matrix used");
        reporter.log();
    } else {
        log_matrix(reporter, "intra matrix used", settings.base_matrices.intra_matrix);
        log_matrix(reporter, "non-intra matrix used", settings.base_matrices.nonintra_matrix);
    }
}

// Each kind of mismatch goes both to the log, marked with asterisks, and through `complain`. A
// count of 0 yields no line, and without any mismatch the closing blank line is left out too.
void log_mismatches(Reporter& reporter, const Pass2IntakeRecord& record) {
    const auto report = [&](const std::string& severity, int count, const std::string& size) {
        if (count == 0) return;
        const std::string text = severity + integer_text(count) + " frames found with " + size + " mismatch errors";
        reporter.log("*** " + text);
        reporter.complain(text);
    };
    // Both severity texts have nine characters, which lines up the counts after them.
    report("WARNING, ", record.small_mismatch_count, "small");
    report("ERROR,   ", record.large_mismatch_count, "large");
    if (record.small_mismatch_count + record.large_mismatch_count > 0) reporter.log();
}

}  // namespace

void log_header(Reporter& reporter, const EncSettings& settings) {
    const Geometry& geometry = settings.geometry;
    reporter.log_box("| " + std::string(banner) + " |");
    write_settings_log(reporter, settings);
    reporter.log_box("|  source stats  |");
    reporter.log_value("nr. of frames in source:", integer_text(settings.source_frame_count));
    reporter.log_value("width*height:",
                       integer_text(geometry.frame_width, 4) + "x" + integer_text(geometry.source_height, 4));
    reporter.log_value("fps:", fixed_text(settings.frame_rate, 8, 3));
    // This counts the chosen range, which may be shorter than the source whose length is given
    // above.
    reporter.log_value("nr. of frames to encode:", integer_text(settings.frames_to_encode()));
    reporter.log_value("frames to encode:",
                       integer_text(settings.first_frame) + " - " + integer_text(settings.last_frame));
}

void log_pass_time(const Pass& pass, double seconds) {
    Reporter& reporter = pass.session.reporter;
    reporter.log_value("pass " + std::to_string(pass.flags.current_pass) + " encoding time:", time_text(seconds));
    // 3000 frames in 60 seconds give 50.0. A time of 0, possible for a very short run on a coarse
    // clock, is shown as 0 instead of dividing by it.
    reporter.log_value("fps:", fixed_text(seconds > 0 ? pass.settings.frames_to_encode() / seconds : 0, 8, 1));
}

void log_encoding_statistics(const Pass& pass, const Pass2IntakeRecord& mismatches, double total_seconds) {
    Reporter& reporter = pass.session.reporter;
    const PassStatistics& statistics = pass.statistics;
    // This section uses its own label width of 22 so that its values form one column.
    const auto line = [&](std::string_view label, std::string_view value) { reporter.log(labelled(label, 22, value)); };
    reporter.log_box("| encoding stats |");
    log_mismatches(reporter, mismatches);
    log_matrices(reporter, pass.settings);
    line("nr. of gops:", integer_text(statistics.gop_counter));
    line("nr. of frames:", integer_text(statistics.frames_coded));
    line("nr. of I-frames:", integer_text(statistics.pictures_of(PictureType::i)));
    line("nr. of P-frames:", integer_text(statistics.pictures_of(PictureType::p)));
    line("nr. of B-frames:", integer_text(statistics.pictures_of(PictureType::b)));
    line("average bitrate:", integer_text(statistics.average_bitrate(pass.settings.frame_rate), 12));
    // The integer division drops the remainder, so 1,999,999 bit/s appear as 1999, whereas the
    // average above is rounded. The minimum starts at 16,777,215, so a GOP rate above that doesn't
    // show here.
    line("minimum bitrate:", integer_text(statistics.minimum_bitrate / 1000, 12));
    line("maximum bitrate:", integer_text(statistics.maximum_bitrate / 1000, 12));
    reporter.log();
    // These totals include the headers, while the average bitrate above rests on the picture bits
    // alone; computing one from the other gives a slightly different figure.
    line("bytes in bitstream:", integer_text(statistics.stream_bits / 8, 12));
    line("bits in bitstream:", integer_text(statistics.stream_bits, 12));
    reporter.log();
    // The sum holds one quantiser step for each coded picture, so this is a mean over pictures,
    // not weighted by their size.
    line("average Quantizer:", fixed_text(statistics.quant_sum / statistics.frames_coded, 8, 3));
    reporter.log();
    line("total CPU time:", time_text(platform::process_cpu_seconds()));
    line("total elapsed time:", time_text(total_seconds));
}

// The plain constant quantiser and the one with a maximum bitrate aim at no average.
void warn_of_missed_bitrate(const Pass& pass) {
    constexpr double tolerance = 0.02;
    const EncSettings& settings = pass.settings;
    const PassStatistics& statistics = pass.statistics;
    if (!settings.variable_bitrate()) return;
    // Computed in bit/s and unrounded, because the average in whole kbit/s would blur the
    // comparison at low bitrates.
    const double reached = statistics.stream_picture_bits * settings.frame_rate / statistics.frames_coded;
    // Signed and relative to the target: 5,150,000 reached for 5,000,000 asked gives 0.03,
    // reported as 3.0 % above. A miss of 0.01 in either direction returns silently.
    const double miss = reached / settings.bitrate - 1;
    if (std::abs(miss) <= tolerance) return;
    pass.session.reporter.warn("average bitrate " + integer_text(statistics.average_bitrate(settings.frame_rate)) +
                               " kbit/s, " + fixed_text(100 * std::abs(miss), 8, 1) + " % " +
                               (miss > 0 ? "above" : "below") + " the specified " +
                               integer_text(settings.bitrate / 1000) + " kbit/s");
}

// An abort ends the run without an error line. The two failures singled out below are set off by a
// blank line first.
void log_failure(Reporter& reporter, const Failure& failure) {
    const StatusCode code = failure.code;
    if (code == StatusCode::aborted) return;
    if (code == StatusCode::output_write_failed || code == StatusCode::dbs_read_failed) reporter.log();
    reporter.log(" *** ERROR, " + failure.message());
}

}  // namespace movra
