#include "encoder/base/status.h"

namespace movra {

std::string_view status_message(StatusCode code) {
    using enum StatusCode;
    switch (code) {
        case aborted:
        case success: break;
        case no_frame_server: return "can't find Avisynth.dll";
        case no_script_environment: return "can't load Avisynth CreateScriptEnvironment";
        case script_error: return "can't process AVS file, wait for Avisynth error message";
        case script_without_video:
        case project_without_video: return "can't load movie";
        case log_write_failed: return "can't write to logfile";
        case width_not_multiple: return "width must be a multiple of 16";
        case height_not_multiple: return "height must be a multiple of 16";
        case width_too_large: return "width can't be more than 1920";
        case height_too_large: return "height can't be more than 1152";
        case no_decoder: return "can't find MPEG2 decoder";
        case decoder_not_freed: return "can't free DGDecode.dll";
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
        case no_matrix_library: return "can't find matrix.dll";
        case no_matrix_export: return "can't import EXTMATRIX from matrix.dll";
        case output_write_failed: return "can't write to output file, aborting...";
        case stream_buffer_failed: return "can't expand memory for stream buffer, aborting...";
        case dbs_read_failed: return "can't read from dbs file, aborting...";
        case lossless_write_failed: return "can't write to lossless file, aborting...";
        case lossless_read_failed: return "can't read from lossless file, aborting...";
        case frame_log_write_failed: return "can't write to framelog file";
        case scd_write_failed: return "can't write to scene change file";
        case thread_start_failed: return "can't start thread, aborting...";
    }
    return {};
}

std::string Failure::message() const {
    return std::string(status_message(code)) + (detail.empty() ? "" : ": " + detail);
}

}  // namespace movra
