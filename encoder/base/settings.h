// The working settings of a run. Set-up fills them; the passes only read them.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "encoder/base/geometry.h"
#include "encoder/base/gop_decision.h"
#include "encoder/base/mpeg2.h"
#include "encoder/base/simd_level.h"
#include "platform/system.h"

namespace movra {

inline constexpr int dvd_max_bitrate = 9'800'000;

enum class RateMode { two_pass_vbr, one_pass_vbr, cq_max_bitrate, constant_quantiser };

// Good behaves as normal.
enum class EncoderProfile { fast = 1, normal, good, best };

// Source frames whose GOPs are planned with more or fewer bits.
struct Zone {
    int first_frame;
    int last_frame;
    float bitrate_factor;
};

// Of the picture's centre from the centre of the display, in luma samples, -2,048..2,047.
struct PanScanOffset {
    int horizontal = 0;
    int vertical = 0;
};

struct ShiftAndMask {
    int picture_shift_lines = 0;  // positive moves the picture up
    int mask_top_lines = 0;
    int mask_bottom_lines = 0;
    std::array<uint8_t, plane_count> mask_fill = black;
};

struct EncSettings {
    // Files, as the user wrote them.
    std::string input_name;
    std::string output_name;
    std::string log_name;
    std::string dbs_dir;
    std::string lossless_dir;
    bool lossless_flag = false;
    bool scd_file_flag = false;
    bool frame_log_flag = false;

    // Source.
    int first_frame = 0;
    int last_frame = 0;
    int avs_memory_mb = -1;  // negative leaves the frame server's own limit
    bool avs_reload_flag = false;
    bool progressive_flag = false;
    bool interlaced_flag = false;
    bool dv_source_flag = false;
    bool top_field_first = true;
    ShiftAndMask shift_and_mask;

    // Rate.
    RateMode rate_mode = RateMode::two_pass_vbr;
    int bitrate = 0;  // bit/s
    int max_bitrate = dvd_max_bitrate;
    int bias = 0;        // 0..100, from free to constant bitrate
    float cq_value = 4;  // of both constant-quantiser modes, and of the first of two passes
    float p_factor = 1;
    float b_factor = 1;
    bool novbv_flag = false;
    bool unlimited_pictures = false;  // "*MAXBITRATE 999999"
    std::vector<Zone> zones;

    // GOPs.
    bool autogop_flag = true;
    int autogop_max = 15;
    int gop_length = 15;
    int b_frames = 2;
    int max_b_frames = 2;
    bool closed_gops_flag = false;
    bool no_scd_flag = false;
    std::set<int> chapter_map;  // source frames that must start a GOP

    // Pictures.
    EncoderProfile encoder_profile = EncoderProfile::normal;
    int dc_precision = 9;
    int aq_strength = 0;                   // 0..4
    std::optional<bool> intra_vlc_format;  // the coder's choice unless given
    std::string matrix_name = "mpeg";
    QuantMatrices base_matrices;
    bool adaptive_matrix_flag = false;
    int matrix_level = 0;  // luminance gain, 0..4

    // Stream.
    AspectRatio aspect_ratio = AspectRatio::wide_16_9;
    bool pulldown_flag = false;
    bool seq_end_code_flag = true;
    std::map<int, PanScanOffset> pan_scan;  // by the source frame from which on an offset holds

    // Process.
    SimdLevel simd_level = SimdLevel::sse2;
    platform::Priority priority = platform::Priority::idle;
    bool smp_flag = false;
    bool read_ahead_flag = true;

    // Known once the source is open.
    Geometry geometry;
    int source_frame_count = 0;
    double frame_rate = 25;
    int frame_rate_code = 3;
    MpegLevel mpeg_level_code = MpegLevel::main;

    int frames_to_encode() const { return last_frame - first_frame + 1; }
    int pass_count() const { return rate_mode == RateMode::two_pass_vbr ? 2 : 1; }
    bool variable_bitrate() const { return rate_mode == RateMode::two_pass_vbr || rate_mode == RateMode::one_pass_vbr; }
    int max_gop_length() const { return autogop_flag ? autogop_max : gop_length; }
    int ring_size() const { return (smp_flag ? 3 : 2) * max_gop_length(); }
    bool aq_flag() const { return aq_strength > 0; }
    bool matrices_change() const { return adaptive_matrix_flag || matrix_level > 0; }
    bool progressive_sequence() const { return progressive_flag && !pulldown_flag; }

    // The maximum bitrate as the sequence header carries it, in units of 400 bit/s.
    int bit_rate_value() const { return (max_bitrate + 399) / 400; }

    // The rate that the stream signals: pulldown turns 23.976 into 29.97, and 24 into 30.
    int display_rate_code() const { return pulldown_flag ? frame_rate_code + 3 : frame_rate_code; }

    // 1..6, rising with the bitrate that a macroblock gets.
    int quant_ratio_mode() const {
        constexpr float bounds[] = {648, 950, 1265, 2161, 3087};
        const float per_macroblock = static_cast<float>(bitrate) / static_cast<float>(geometry.mb_count);
        return 1 + static_cast<int>(std::ranges::upper_bound(bounds, per_macroblock) - bounds);
    }
};

}  // namespace movra
