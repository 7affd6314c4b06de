/*
 * Turns the user's choices into settings that agree with each other, then with the source.
 * working_settings copies the given settings and settles what needs no source; checked_geometry
 * vets the picture size; fit_to_source expects geometry, frame rate and source length to be filled
 * in by then. Inside it the frame range is clipped first, because the pass count, the bitrate from
 * a file size and the smp flag follow from the number of frames. Impossible input throws through
 * require, while input that can be adapted is changed, in some cases with a warning.
 */
#include "encoder/app/settings_rules.h"

#include "encoder/base/numbers.h"

namespace movra {
namespace {

constexpr int fewest_one_pass_frames = 1000;  // the sampling needs them
// Not a multiple of 16 (1080 % 16 is 8), so checked_geometry has to exempt it by name.
constexpr int hd_lines = 1080;

void require(bool condition, StatusCode otherwise) {
    if (!condition) throw Failure{otherwise};
}

// A quantiser mode wins over a VBR mode, and two passes are the default. With a variable bitrate
// the quantiser value and factors return to their defaults, so values given for another mode have
// no effect. A file size may stand in for the bitrate, which settle_level_and_rates works out from
// it later.
void settle_rate_mode(EncSettings& settings, const GivenSettings& given) {
    settings.rate_mode = given.quantiser_mode.value_or(given.vbr_mode.value_or(RateMode::two_pass_vbr));
    if (!settings.variable_bitrate()) return;
    require(settings.bitrate > 0 || given.file_size_kbytes > 0, StatusCode::no_bitrate);
    const EncSettings defaults;
    settings.cq_value = defaults.cq_value;
    settings.p_factor = defaults.p_factor;
    settings.b_factor = defaults.b_factor;
}

void settle_interlacing(EncSettings& settings, const GivenSettings& given, Warnings& warnings) {
    // Has to come before pulldown clears dv_source_flag below: a DV source defaults to bottom
    // field first even then.
    settings.top_field_first = given.top_field_first.value_or(!settings.dv_source_flag);
    if (settings.dv_source_flag) settings.interlaced_flag = true;
    if (settings.interlaced_flag) settings.progressive_flag = false;
    if (!settings.pulldown_flag) return;

    // Only a progressive frame may repeat a field.
    if (settings.interlaced_flag) warnings.push_back("pulldown is for progressive frames, interlacing is ignored");
    settings.interlaced_flag = settings.dv_source_flag = false;
    settings.progressive_flag = true;
}

void settle_matrices(EncSettings& settings, const GivenSettings& given, Warnings& warnings) {
    if (settings.matrix_level > 0) settings.adaptive_matrix_flag = false;
    if (!given.matrix_without_tables) return;
    warnings.push_back("no tables for matrix " + settings.matrix_name + ", using matrix mpeg");
    settings.matrix_name = "mpeg";
}

void clip_frames(EncSettings& settings, const GivenSettings& given) {
    require(settings.source_frame_count > 0, StatusCode::empty_frame_range);
    settings.last_frame = std::min(settings.last_frame, settings.source_frame_count - 1);
    require(settings.first_frame <= settings.last_frame, StatusCode::empty_frame_range);

    if (given.last_i_frame_flag) settings.chapter_map.insert(settings.last_frame);
    // The last frame inserted above survives this, as the range is already known not to be empty.
    std::erase_if(settings.chapter_map,
                  [&](int frame) { return frame < settings.first_frame || frame > settings.last_frame; });
    // A zone wholly outside the range ends up inverted and is dropped below: with frames 100 to
    // 499, zone 20 to 50 becomes 100 to 50.
    for (Zone& zone : settings.zones) {
        zone.first_frame = std::max(zone.first_frame, settings.first_frame);
        zone.last_frame = std::min(zone.last_frame, settings.last_frame);
    }
    std::erase_if(settings.zones, [](const Zone& zone) { return zone.first_frame > zone.last_frame; });
}

// Counts the coded size, so 1,080 lines weigh as 1,088: 1440 x 1088 at 30 frames/s is 47,001,600
// samples/s, exactly what High 1440 allows.
bool holds_pictures(const LevelLimits& limits, const EncSettings& settings) {
    const Geometry& geometry = settings.geometry;
    const int rate_code = settings.display_rate_code();
    return geometry.frame_width <= limits.width && geometry.frame_height <= limits.height &&
           rate_code <= limits.frame_rate_code &&
           geometry.luma_size * frame_rate_table[rate_code] <= limits.luma_samples_per_second;
}

// The lowest level that holds the pictures and the bitrate; the highest when none does.
MpegLevel level_for(const EncSettings& settings, int bitrate) {
    for (MpegLevel level : {MpegLevel::main, MpegLevel::high_1440}) {
        if (holds_pictures(level_limits(level), settings) && bitrate <= level_limits(level).bitrate) return level;
    }
    // Also returned when High is too small, which is why settle_level_and_rates tests the pictures
    // again.
    return MpegLevel::high;
}

int max_bitrate_for(const EncSettings& settings, std::optional<int> max_kbit) {
    // A bitrate of 0 passes every level's bitrate test, so the pictures alone decide.
    const MpegLevel picture_level = level_for(settings, 0);
    if (!max_kbit && picture_level == MpegLevel::main) return dvd_max_bitrate;
    if (!max_kbit || max_kbit == unlimited_kbit) return level_limits(picture_level).bitrate;
    // The minimum is taken in kbit, before multiplying, so that a huge request can't overflow an
    // int.
    return 1000 * std::min(*max_kbit, level_limits(MpegLevel::high).bitrate / 1000);
}

void settle_level_and_rates(EncSettings& settings, const GivenSettings& given, Warnings& warnings) {
    settings.max_bitrate = max_bitrate_for(settings, given.max_kbit);
    // The permitted maximum can raise the level above what the pictures need: 720 x 576 at 25
    // frames/s fits Main, but a maximum of 20,000 kbit/s exceeds its 15,000 and gives High 1440.
    settings.mpeg_level_code = level_for(settings, settings.max_bitrate);
    if (!holds_pictures(level_limits(settings.mpeg_level_code), settings)) {
        warnings.push_back("size and framerate are beyond High level");
    }

    // A file size replaces any bitrate given: 700,000 kbytes over 5,600 seconds make 1,024,000
    // bit/s. The result is at least 1,000 bit/s and still has to pass the maximum below.
    if (given.file_size_kbytes > 0) {
        const double seconds = settings.frames_to_encode() / settings.frame_rate;
        settings.bitrate = std::max(1000, nint(given.file_size_kbytes * 1024.0 * 8 / seconds));
    }
    if (settings.bitrate <= settings.max_bitrate) return;
    settings.bitrate = settings.max_bitrate;
    if (settings.variable_bitrate()) {
        warnings.push_back("bitrate lowered to the maximum of " + std::to_string(settings.bitrate / 1000) + " kbit/s");
    }
}

}  // namespace

// The order of the checks decides which failure is reported when several apply; one stored in the
// given settings is thrown only after the processor check.
EncSettings working_settings(const GivenSettings& given, Warnings& warnings) {
    const SimdLevel processor_level = detect_simd_level();
    require(processor_level != SimdLevel::none, StatusCode::no_mmx);
    if (given.failure) throw *given.failure;

    EncSettings settings = given.settings;
    require(!settings.input_name.empty(), StatusCode::no_input_name);
    require(!settings.output_name.empty(), StatusCode::no_output_name);
    settle_rate_mode(settings, given);
    require(given.chroma_format != ChromaFormat::yuv444, StatusCode::chroma_444);

    settle_interlacing(settings, given, warnings);
    settle_matrices(settings, given, warnings);
    // The user can lower the SIMD level, but not raise it above what the processor has.
    settings.simd_level = std::min(settings.simd_level, processor_level);
    // At least one picture of a GOP is not a B picture, so a GOP length of 3 allows two and a
    // length of 1 none.
    settings.b_frames = std::min({settings.b_frames, settings.max_b_frames, settings.gop_length - 1});
    if (settings.no_scd_flag) settings.scd_file_flag = false;
    return settings;
}

Geometry checked_geometry(const SourceInfo& info, InputType input_type, ChromaFormat chroma_format) {
    const LevelLimits& limits = level_limits(MpegLevel::high);
    // Zero would pass the multiple-of-16 tests below.
    require(info.width > 0 && info.height > 0, StatusCode::empty_picture);
    require(info.width % 16 == 0, StatusCode::width_not_multiple);
    require(info.height % 16 == 0 || (info.height == hd_lines && input_type == InputType::script),
            StatusCode::height_not_multiple);
    require(info.width <= limits.width, StatusCode::width_too_large);
    require(info.height <= limits.height, StatusCode::height_too_large);
    return {info.width, info.height, chroma_format};
}

void fit_to_source(EncSettings& settings, const GivenSettings& given, Warnings& warnings) {
    // Code 0 has the rate 0 in the table, which would pass the pulldown test below.
    require(settings.frame_rate_code != 0, StatusCode::invalid_frame_rate);
    require(!settings.pulldown_flag || frame_rate_table[settings.frame_rate_code] <= 24, StatusCode::pulldown_rate);
    clip_frames(settings, given);

    // Must follow clip_frames, and precede the pass_count test below, since it can turn one pass
    // into two.
    if (settings.rate_mode == RateMode::one_pass_vbr && settings.frames_to_encode() < fewest_one_pass_frames) {
        warnings.push_back("1 pass VBR needs " + std::to_string(fewest_one_pass_frames) + " frames, using 2 passes");
        settings.rate_mode = RateMode::two_pass_vbr;
    }
    settle_level_and_rates(settings, given, warnings);

    const bool is_script = detect_input_type(settings.input_name) == InputType::script;
    if (!is_script) settings.avs_reload_flag = false;
    if (!is_script || settings.pass_count() == 1) settings.lossless_flag = false;
    // Three GOPs of the greatest length must be fewer than the frames: at a length of 15, 45
    // frames clear the flag and 46 keep it.
    if (3 * settings.max_gop_length() >= settings.frames_to_encode()) settings.smp_flag = false;
}

}  // namespace movra
