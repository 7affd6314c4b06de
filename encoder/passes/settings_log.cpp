/*
 * Turns the settings into rows of label and value and writes those rows to the log. The rate rows
 * come first, then a fixed block, then the rows of the options in use. Each helper appends to one
 * shared list, so the order of the calls is the order on display. The log writer takes its text
 * from the same two row builders that other callers can use, so a changed label or value shows up
 * wherever the rows do.
 */
#include "encoder/passes/settings_log.h"

#include "encoder/base/fields.h"
#include "encoder/base/setting_names.h"

namespace movra {
namespace {

using std::string;
using std::to_string;

constexpr Named<RateMode> rate_mode_names[] = {{"2 pass VBR", RateMode::two_pass_vbr},
                                               {"1 pass VBR", RateMode::one_pass_vbr},
                                               {"CQ, MBR", RateMode::cq_max_bitrate},
                                               {"CQ", RateMode::constant_quantiser}};

constexpr Named<MpegLevel> level_names[] = {
    {"Main", MpegLevel::main}, {"High-1440", MpegLevel::high_1440}, {"High", MpegLevel::high}};

// The integer division drops the remainder, so 1,999,999 bit/s reads "1999 kbit/s".
string kbit_text(int bitrate) { return to_string(bitrate / 1000) + " kbit/s"; }
string factor_text(float factor) { return fixed_text(factor, 8, 2); }
string on_or_off(bool on) { return on ? "on" : "off"; }

// The B count follows the same switch as the prefix: the upper bound with automatic GOPs, the set
// number otherwise. An automatic closed GOP of up to 15 pictures with at most 2 B pictures reads
// "auto, up to 15, 2 B, closed".
string gop_text(const EncSettings& settings) {
    const int b_frames = settings.autogop_flag ? settings.max_b_frames : settings.b_frames;
    return (settings.autogop_flag ? "auto, up to " : "") + to_string(settings.max_gop_length()) + ", " +
           to_string(b_frames) + " B" + (settings.closed_gops_flag ? ", closed" : "");
}

// The first flag that holds wins: pulldown hides progressive, and either of them leaves out the
// field order. A DV source goes before the interlaced flag, so with both set and the bottom field
// first the row reads "DV source, BFF".
string interlacing_text(const EncSettings& settings) {
    if (settings.pulldown_flag) return "3:2 pulldown";
    if (settings.progressive_flag) return "progressive";
    const string kind = settings.dv_source_flag ? "DV source" : settings.interlaced_flag ? "interlaced" : "auto detect";
    return kind + (settings.top_field_first ? ", TFF" : ", BFF");
}

void add_rate_rows(SettingRows& rows, const EncSettings& settings) {
    rows.push_back({"mode", string(name_of(settings.rate_mode, rate_mode_names))});
    if (settings.variable_bitrate()) {
        rows.push_back({"bitrate", kbit_text(settings.bitrate)});
        rows.push_back({"bias", to_string(settings.bias)});
    } else {
        rows.push_back({"quantizer", fixed_text(settings.cq_value, 8, 3)});
        rows.push_back({"P, B factor", factor_text(settings.p_factor) + ", " + factor_text(settings.b_factor)});
    }
    // Constant quantiser ends here, without a maximum or a VBV row; "CQ, MBR" shares the quantiser
    // rows above but goes on to its limits.
    if (settings.rate_mode == RateMode::constant_quantiser) return;
    rows.push_back({"max. bitrate", kbit_text(settings.max_bitrate)});
    rows.push_back({"VBV check", on_or_off(!settings.novbv_flag)});
}

void add_option_rows(SettingRows& rows, const EncSettings& settings) {
    // The value is built before the call even when the row is then left out, so each argument
    // below has to be valid for an unused option too.
    const auto add_if = [&](bool used, const string& label, const string& value = "on") {
        if (used) rows.push_back({label, value});
    };
    const ShiftAndMask& shift = settings.shift_and_mask;
    add_if(settings.aq_flag(), "AQ", to_string(settings.aq_strength));
    add_if(settings.matrix_level > 0, "luminance gain", to_string(settings.matrix_level));
    add_if(settings.adaptive_matrix_flag, "adaptive matrix");
    // Comparing the optional itself with true is false when it is empty, so this argument needs no
    // value to be present.
    add_if(settings.intra_vlc_format.has_value(), "intra VLC", settings.intra_vlc_format == true ? "1" : "0");
    add_if(!settings.chapter_map.empty(), "chapters", to_string(settings.chapter_map.size()));
    add_if(!settings.zones.empty(), "zones", to_string(settings.zones.size()));
    add_if(!settings.pan_scan.empty(), "pan-scan offsets", to_string(settings.pan_scan.size()));
    add_if(shift.picture_shift_lines != 0, "shift", to_string(shift.picture_shift_lines) + " lines");
    // One masked edge is enough for the row, which then gives both: 8 lines at the top alone read
    // "8, 0 lines".
    add_if(shift.mask_top_lines > 0 || shift.mask_bottom_lines > 0, "mask",
           to_string(shift.mask_top_lines) + ", " + to_string(shift.mask_bottom_lines) + " lines");
    add_if(settings.lossless_flag, "lossless file");
    add_if(settings.avs_reload_flag, "script reload");
    // Zero counts as a setting and is shown; only a negative number leaves the row out.
    add_if(settings.avs_memory_mb >= 0, "script memory", to_string(settings.avs_memory_mb) + " MB");
    // The other way round from the flags above: the row appears when the end code is switched off.
    add_if(!settings.seq_end_code_flag, "end code", "off");
}

}  // namespace

SettingRows file_rows(const EncSettings& settings) {
    return {{"input", settings.input_name},
            {"output", settings.output_name},
            {"log", settings.log_name.empty() ? "-" : settings.log_name}};
}

SettingRows setting_rows(const EncSettings& settings) {
    SettingRows rows;
    add_rate_rows(rows, settings);
    // The enumerators are compared in their order, so a level above SSSE3 is shown as SSSE3.
    const SimdLevel kernels = std::min(settings.simd_level, SimdLevel::ssse3);
    rows.insert(rows.end(), {{"profile", string(name_of(settings.encoder_profile, profile_names))},
                             {"GOP", gop_text(settings)},
                             {"scene detection", on_or_off(!settings.no_scd_flag)},
                             {"interlacing", interlacing_text(settings)},
                             {"aspect ratio", string(name_of(settings.aspect_ratio, aspect_ratio_names))},
                             {"chroma format", string(name_of(settings.geometry.chroma_format, chroma_format_names))},
                             {"DC precision", to_string(settings.dc_precision)},
                             {"matrix", settings.matrix_name},
                             {"level", string(name_of(settings.mpeg_level_code, level_names))},
                             {"CPU", string(name_of(kernels, simd_level_names)) + (settings.smp_flag ? ", SMP" : "")},
                             {"priority", string(name_of(settings.priority, priority_names))}});
    add_option_rows(rows, settings);
    return rows;
}

void write_settings_log(Reporter& reporter, const EncSettings& settings) {
    reporter.log_box("| encoder settings |");
    // Both lists are complete before the first row is written, and the braced list keeps them
    // alive until the loop ends.
    for (const SettingRows& rows : {file_rows(settings), setting_rows(settings)}) {
        for (const auto& [label, value] : rows) reporter.log_value(label + ':', value);
    }
}

}  // namespace movra
