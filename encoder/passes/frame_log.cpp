/*
 * Formats the frame log as a table of fixed columns under a ruled header and writes it line by
 * line. A picture's line takes its figures from the job's context and source record, so it has to
 * be written once the picture is coded and before its context is used again.
 */
#include "encoder/passes/frame_log.h"

#include "encoder/base/fields.h"

namespace movra {
namespace {

constexpr std::string_view frame_log_header = " frame  type  length  enc.type  %   scantype";

void write(platform::TextFile& frame_log, std::string_view line) {
    if (!frame_log.write_line(line)) throw Failure{StatusCode::frame_log_write_failed};
}

std::string frame_log_line(int number, const PictureJob& job) {
    constexpr const char* type_letters[] = {"", "I", "P", "B"};
    const ThreadContext& context = *job.context;
    // The widths 6, 5, 9, 8, 5 and 11 add up to 44, the length of the header.
    return integer_field(number, 6) + text_field(type_letters[static_cast<int>(job.type)], 5) +
           integer_field(context.picture_bytes(), 9) + text_field(context.interlaced ? "I" : "P", 8) +
           integer_field(job.source->picture_record.field_mb_percent, 5) +
           text_field(context.alternate_scan ? "alt" : "zigzag", 11);
}

}  // namespace

void open_frame_log(platform::TextFile& frame_log, const std::filesystem::path& name) {
    if (!frame_log.open(name, platform::TextFile::Mode::replace)) throw Failure{StatusCode::frame_log_open_failed};
    write(frame_log, frame_log_header);
    write(frame_log, std::string(frame_log_header.size(), '-'));
}

void write_picture_log_line(platform::TextFile& frame_log, int number, const PictureJob& job) {
    write(frame_log, frame_log_line(number, job));
}

}  // namespace movra
