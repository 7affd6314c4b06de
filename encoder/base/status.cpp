/*
 * Turns the status codes with which set-up and the passes end into text for the user. A lookup
 * gives each code its fixed wording, and a failure's message starts from that wording and adds the
 * detail that it carries, if there is one. Neither function keeps or changes any state, so they
 * can be called in any order and from several threads at once.
 */
#include "encoder/base/status.h"

namespace movra {

// The view returned refers to a string literal or is empty, so it stays valid for the whole run
// and the caller has nothing to free.
std::string_view status_message(StatusCode code) {
    using enum StatusCode;
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // new code that has no message here.
    switch (code) {
        case aborted:
        case success: break;
        case no_frame_server: return "can't find Avisynth.dll";
        case no_script_environment: return "can't load Avisynth CreateScriptEnvironment";
        case script_error: return "can't process AVS file, wait for Avisynth error message";
        case script_without_video:
        // Codes 4 and 132 share one text, so only the code tells whether the script or the project
        // had no video.
        case project_without_video: return "can't load movie";
        case log_write_failed: return "can't write to logfile";
        case no_mmx: return "no MMX detected, aborting...";
        case ini_not_opened: return "can't open ini file";
        case ini_unreadable: return "can't process ini file";
        case switch_unreadable: return "can't process command line";
        case no_input_name: return "no input file given";
        case no_output_name: return "no output file given";
        case no_bitrate: return "no bitrate or file size given";
        case input_missing: return "can't find input file";
        case input_as_output: return "can't overwrite an input file";
        case output_named_twice: return "can't use one file for two outputs";
        case chapter_file_not_opened: return "can't open chapter file";
        case chapter_file_unreadable: return "can't process chapter file";
        case output_open_failed: return "can't open output file";
        case log_open_failed: return "can't open logfile";
        case scd_open_failed: return "can't open scene change file";
        case frame_log_open_failed: return "error opening framelog file";
        case width_not_multiple: return "width must be a multiple of 16";
        case height_not_multiple: return "height must be a multiple of 16";
        case width_too_large: return "width can't be more than 1920";
        case height_too_large: return "height can't be more than 1152";
        case empty_picture: return "width and height can't be 0";
        case empty_frame_range: return "no frames to encode";
        case pulldown_rate: return "pulldown needs a framerate of 23.976 or 24";
        case no_decoder: return "can't find MPEG2 decoder";
        case decoder_exports_missing: return "can't import routines from DGDecode.dll";
        case project_not_opened: return "can't open d2v file";
        case unknown_input_type: return "no avs or d2v input";
        case invalid_frame_rate: return "invalid MPEG2 framerate";
        case no_free_dbs_name: return "can't open dbs file, invalid path or no free name";
        case out_of_memory: return "can't allocate memory";
        case bit_buffer_failed: return "can't re-allocate memory for bit buffer";
        case lossless_open_failed: return "can't open lossless file, invalid path?";
        case incompatible_input: return "incompatible input, use ConvertToYV12() or ConvertToYUY2()";
        case chroma_420_needs_yv12:
            return "incompatible input <---> chroma format, 4:2:0 chroma needs YV12, use ConvertToYV12()";
        case chroma_422_needs_yuy2:
            return "incompatible input <---> chroma format, 4:2:2 chroma needs YUY2, use ConvertToYUY2()";
        case chroma_444: return "chroma format 4:4:4 not yet implemented";
        case singular_rate_model: return "internal error pass 1 VBR, can't invert matrix";
        case reload_failed_pass1: return "Avisynth message: invoke environment error - pass 1";
        case reload_failed_pass2: return "Avisynth message: invoke environment error - pass 2";
        case no_matrix_library: return "can't find matrix.dll";
        case no_matrix_export: return "can't import EXTMATRIX from matrix.dll";
        case output_write_failed: return "can't write to output file, aborting...";
        case dbs_read_failed: return "can't read from dbs file, aborting...";
        case lossless_write_failed: return "can't write to lossless file, aborting...";
        case lossless_read_failed: return "can't read from lossless file, aborting...";
        case frame_log_write_failed: return "can't write to framelog file";
        case scd_write_failed: return "can't write to scene change file";
        case thread_start_failed: return "can't start thread, aborting...";
    }
    // Reached by aborted and success, which have nothing to report, and by a number cast to
    // StatusCode that matches no case. Callers must expect an empty view.
    return {};
}

std::string Failure::message() const {
    // The view is copied into a string first, since the concatenation needs an owned string on its
    // left. An empty detail adds no colon: no_bitrate alone gives "no bitrate or file size given",
    // while switch_unreadable with detail "x" gives "can't process command line: x". A code
    // without text but with a detail would start with the colon.
    return std::string(status_message(code)) + (detail.empty() ? "" : ": " + detail);
}

}  // namespace movra
