// How set-up and the passes end: a status code with one fixed message.
#pragma once

#include <string>
#include <string_view>

namespace movra {

enum class StatusCode {
    aborted = -1,  // by the user: nothing to report
    success = 0,

    no_frame_server = 1,
    no_script_environment = 2,
    script_error = 3,
    script_without_video = 4,
    log_write_failed = 6,

    no_mmx = 10,
    ini_not_opened,
    ini_unreadable,
    switch_unreadable,
    no_input_name,
    no_output_name,
    no_bitrate,
    input_missing,
    input_as_output,
    output_named_twice,
    chapter_file_not_opened,
    chapter_file_unreadable,
    output_open_failed,
    log_open_failed,
    scd_open_failed,
    frame_log_open_failed,

    width_not_multiple = 32,
    height_not_multiple = 33,
    width_too_large = 34,
    height_too_large = 35,
    empty_picture,
    empty_frame_range,
    pulldown_rate,

    no_decoder = 128,
    decoder_exports_missing = 130,
    project_not_opened = 131,
    project_without_video = 132,

    unknown_input_type = 260,
    invalid_frame_rate = 261,
    no_free_dbs_name = 268,
    out_of_memory = 269,
    bit_buffer_failed = 270,
    lossless_open_failed = 271,
    incompatible_input = 280,
    chroma_420_needs_yv12 = 281,
    chroma_422_needs_yuy2 = 282,
    chroma_444 = 283,
    singular_rate_model = 290,
    reload_failed_pass1,
    reload_failed_pass2,

    no_matrix_library = 600,
    no_matrix_export = 601,

    // What stops a running pass.
    output_write_failed = 700,
    dbs_read_failed,
    lossless_write_failed,
    lossless_read_failed,
    frame_log_write_failed,
    scd_write_failed,
    thread_start_failed,
};

std::string_view status_message(StatusCode code);

// Thrown where the run can't go on; set-up and the pass drivers catch it and hand it back as their result.
struct Failure {
    StatusCode code = StatusCode::success;
    std::string detail = {};  // the key, the switch or the frame server's own text

    // The code's message, and the detail behind a colon.
    std::string message() const;
};

}  // namespace movra
