/*
 * Writes the MPEG-2 headers that stand before the coded slices, bit by bit, into the caller's
 * BitWriter, the one thing the helpers share. Stream headers go first: sequence header, its
 * extensions, a banner at the very start, then the group header. Picture headers follow for each
 * picture, with the coding extension directly behind. Both end on a byte boundary, and each start
 * code aligns for itself. Display extensions come in pairs: the window is named per sequence and
 * moved per picture, both only where there are pan-scan offsets.
 */
#include "encoder/coding/headers.h"

#include <iterator>

#include "encoder/base/numbers.h"
#include "encoder/base/version.h"

namespace movra {
namespace {

enum class StartCode {
    picture = 0x00,
    user_data = 0xB2,
    sequence_header = 0xB3,
    extension = 0xB5,
    sequence_end = 0xB7,
    group = 0xB8
};
enum class Extension { sequence = 1, sequence_display = 2, quant_matrix = 3, picture_display = 7, picture_coding = 8 };

constexpr int high_profile = 1, main_profile = 4;
constexpr int vbv_size_unit = 16384;        // bits
constexpr uint32_t variable_rate = 0xFFFF;  // as vbv_delay
constexpr int frame_picture = 3;

// Start codes are only recognised on byte boundaries, so alignment comes first. The 32 bits hold
// the prefix 00 00 01 and the code: a group gives 00 00 01 B8.
void put_start_code(BitWriter& bits, StartCode code) {
    bits.align_bits();
    bits.putbits(0x100 | static_cast<uint32_t>(code), 32);
}

void put_extension_start(BitWriter& bits, Extension extension) {
    put_start_code(bits, StartCode::extension);
    bits.putbits(static_cast<uint32_t>(extension), 4);
}

// A 1 between fields breaks up runs of zeros that could otherwise look like a start code's prefix.
void put_marker(BitWriter& bits) { bits.putbits(1, 1); }

// A default matrix costs one bit, since a sequence header without a matrix puts the default back
// in force. Values go in zigzag order even where pictures use the alternate scan.
void put_matrix(BitWriter& bits, const QuantMatrix& matrix, const QuantMatrix& default_matrix) {
    bits.putbits(matrix != default_matrix, 1);
    if (matrix == default_matrix) return;
    for (int position : zigzag_scan.position_of) bits.putbits(matrix[position], 8);
}

// The bounds of the levels keep every size, rate and buffer within the header, so their extensions are 0.
void put_sequence_header(BitWriter& bits, const EncSettings& settings, const QuantMatrices& matrices) {
    put_start_code(bits, StartCode::sequence_header);
    bits.putbits(settings.geometry.frame_width, 12);
    bits.putbits(settings.geometry.source_height, 12);
    bits.putbits(static_cast<uint32_t>(settings.aspect_ratio), 4);
    bits.putbits(settings.display_rate_code(), 4);
    bits.putbits(settings.bit_rate_value(), 18);
    put_marker(bits);
    // Whole units, any remainder dropped: 1835008 bits give 112.
    bits.putbits(level_vbv_bits(settings.mpeg_level_code) / vbv_size_unit, 10);
    bits.putbits(0, 1);  // constrained_parameters_flag
    put_matrix(bits, matrices.intra_matrix, default_intra_matrix);
    put_matrix(bits, matrices.nonintra_matrix, default_nonintra_matrix);
}

void put_sequence_extension(BitWriter& bits, const EncSettings& settings) {
    const ChromaFormat chroma_format = settings.geometry.chroma_format;
    // Main profile stops at 4:2:0 and 10 bits of DC precision. The profile is coded ahead of the
    // pictures, so it is decided from the settings and not from a picture's syntax.
    const bool beyond_main_profile = chroma_format != ChromaFormat::yuv420 || settings.dc_precision > 10;
    put_extension_start(bits, Extension::sequence);
    bits.putbits(beyond_main_profile ? high_profile : main_profile, 4);
    bits.putbits(level_limits(settings.mpeg_level_code).level_indication, 4);
    bits.putbits(settings.progressive_sequence(), 1);
    bits.putbits(static_cast<uint32_t>(chroma_format), 2);
    bits.putbits(0, 2 + 2 + 12);  // extensions of width, height and bit rate
    put_marker(bits);
    bits.putbits(0, 8);      // vbv_buffer_size_extension
    bits.putbits(0, 1);      // low_delay
    bits.putbits(0, 2 + 5);  // extensions of the frame rate
}

// Names the window that the pan-scan offsets move: the 4:3 part of a 16:9 picture.
void put_sequence_display_extension(BitWriter& bits, const EncSettings& settings) {
    constexpr int unspecified_video_format = 5;
    const int width = settings.geometry.frame_width;
    put_extension_start(bits, Extension::sequence_display);
    bits.putbits(unspecified_video_format, 3);
    bits.putbits(0, 1);  // colour_description
    // 4:3 is three quarters as wide as 16:9 at the same height: a width of 720 gives a window of
    // 540.
    bits.putbits(settings.aspect_ratio == AspectRatio::wide_16_9 ? width * 3 / 4 : width, 14);
    put_marker(bits);
    bits.putbits(settings.geometry.source_height, 14);
}

// The time code counts frames at the rounded rate without dropping numbers, so at 29.97 it runs
// slightly behind the clock. With 30 to the second, 1000 frames before give 33 seconds and picture
// 10. Hours wrap after 23.
void put_gop_header(BitWriter& bits, const EncSettings& settings, GopHeader gop) {
    const int frames_per_second = nint(frame_rate_table[settings.display_rate_code()]);
    const int seconds = gop.frames_before / frames_per_second;
    put_start_code(bits, StartCode::group);
    bits.putbits(0, 1);  // drop_frame_flag
    bits.putbits(seconds / 3600 % 24, 5);
    bits.putbits(seconds / 60 % 60, 6);
    put_marker(bits);
    bits.putbits(seconds % 60, 6);
    bits.putbits(gop.frames_before % frames_per_second, 6);
    bits.putbits(gop.closed, 1);
    bits.putbits(0, 1);  // broken_link
}

void put_picture_header(BitWriter& bits, const PictureJob& job) {
    constexpr int no_mpeg1_vectors = 0b0111;  // full_pel_vector and f_code
    put_start_code(bits, StartCode::picture);
    bits.putbits(job.temporal_reference, 10);
    bits.putbits(static_cast<uint32_t>(job.type), 3);
    bits.putbits(variable_rate, 16);
    // P pictures carry one such group and B pictures two, forward then backward. The vector ranges
    // in use are in the picture coding extension.
    if (job.type != PictureType::i) bits.putbits(no_mpeg1_vectors, 4);
    if (job.type == PictureType::b) bits.putbits(no_mpeg1_vectors, 4);
    bits.putbits(0, 1);  // extra_bit_picture
}

bool repeats_first_field(const PictureJob& job) { return job.pulldown_flags & repeat_first_field_flag; }

void put_picture_coding_extension(BitWriter& bits, const EncSettings& settings, const PictureJob& job,
                                  const PictureSyntax& syntax) {
    // With pulldown each picture brings its own field order; otherwise the setting holds for all,
    // and is coded as 0 in a progressive sequence.
    const bool top_field_first = settings.pulldown_flag ? job.pulldown_flags & top_field_first_flag
                                                        : settings.top_field_first && !settings.progressive_sequence();
    const bool progressive_frame = !syntax.interlaced;
    put_extension_start(bits, Extension::picture_coding);
    // Forward before backward, horizontal before vertical: the order in which a decoder indexes
    // them.
    for (FCode f_code : {syntax.f_codes.forward, syntax.f_codes.backward}) {
        bits.putbits(f_code.horizontal, 4);
        bits.putbits(f_code.vertical, 4);
    }
    // Precisions of 8 to 11 bits are coded as 0 to 3.
    bits.putbits(syntax.dc_precision - 8, 2);
    bits.putbits(frame_picture, 2);
    bits.putbits(top_field_first, 1);
    bits.putbits(progressive_frame, 1);  // frame_pred_frame_dct
    bits.putbits(0, 1);                  // concealment_motion_vectors
    bits.putbits(1, 1);                  // q_scale_type
    bits.putbits(syntax.intra_vlc_format, 1);
    bits.putbits(syntax.alternate_scan, 1);
    bits.putbits(repeats_first_field(job), 1);
    bits.putbits(progressive_frame && settings.geometry.chroma_format == ChromaFormat::yuv420, 1);  // chroma_420_type
    bits.putbits(progressive_frame, 1);
    bits.putbits(0, 1);  // composite_display_flag
}

// The intra matrices stay as they are. Beyond 4:2:0 the chroma non-intra matrix is loaded as the luma one.
void put_quant_matrix_extension(BitWriter& bits, ChromaFormat chroma_format, const QuantMatrix& nonintra_matrix) {
    const bool chroma = chroma_format != ChromaFormat::yuv420;
    put_extension_start(bits, Extension::quant_matrix);
    bits.putbits(0, 1);                        // load_intra_quantiser_matrix
    for (bool load : {true, false, chroma}) {  // non-intra, chroma intra, chroma non-intra
        bits.putbits(load, 1);
        if (load) {
            for (int position : zigzag_scan.position_of) bits.putbits(nonintra_matrix[position], 8);
        }
    }
}

void put_picture_display_extension(BitWriter& bits, const EncSettings& settings, const PictureJob& job) {
    // An offset holds from its frame until the next entry: with entries at 0 and 100, frame 99
    // takes the first and frame 100 the second. Frames before the first entry get a default
    // offset.
    const auto later = settings.pan_scan.upper_bound(job.source_frame);
    const PanScanOffset offset = later == settings.pan_scan.begin() ? PanScanOffset{} : std::prev(later)->second;
    // Outside a progressive sequence each displayed field has its offset, three where the first is
    // repeated. A decoder derives this count from the flags in the coding extension, so both must
    // agree.
    const int fields = settings.progressive_sequence() ? 1 : 2 + repeats_first_field(job);
    put_extension_start(bits, Extension::picture_display);
    for (int field = 0; field < fields; ++field) {
        for (int samples : {offset.horizontal, offset.vertical}) {
            // In sixteenths of a sample, as two's complement: -2 becomes -32, written as 0xFFE0.
            bits.putbits(static_cast<uint16_t>(16 * samples), 16);
            put_marker(bits);
        }
    }
}

}  // namespace

void put_stream_headers(BitWriter& bits, const EncSettings& settings, const QuantMatrices& matrices, GopHeader gop) {
    put_sequence_header(bits, settings, matrices);
    // Must directly follow the sequence header: without it there a decoder takes the stream for
    // MPEG-1.
    put_sequence_extension(bits, settings);
    if (!settings.pan_scan.empty()) put_sequence_display_extension(bits, settings);
    if (gop.frames_before == 0) {
        put_start_code(bits, StartCode::user_data);
        for (char c : banner) bits.putbits(c, 8);
    }
    put_gop_header(bits, settings, gop);
    bits.align_bits();
}

void put_picture_headers(BitWriter& bits, const EncSettings& settings, const PictureJob& job,
                         const PictureSyntax& syntax) {
    put_picture_header(bits, job);
    put_picture_coding_extension(bits, settings, job, syntax);
    // Set only where the picture changes the matrix; otherwise the one in force stays.
    if (job.loaded_nonintra_matrix) {
        put_quant_matrix_extension(bits, settings.geometry.chroma_format, *job.loaded_nonintra_matrix);
    }
    if (!settings.pan_scan.empty()) put_picture_display_extension(bits, settings, job);
    bits.align_bits();
}

void put_sequence_end_code(BitWriter& bits) { put_start_code(bits, StartCode::sequence_end); }

}  // namespace movra
