// What the user asked for: the defaults, overridden by the ini file, overridden by the command line.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "encoder/base/settings.h"
#include "encoder/base/status.h"

namespace movra {

// The maximum bitrate, in kbit/s, that stands for "as much as the level allows".
inline constexpr int unlimited_kbit = 999'999;

struct GivenSettings {
    GivenSettings() {
        settings.last_frame = std::numeric_limits<int>::max();
        settings.simd_level = SimdLevel::avx2;
        settings.smp_flag = platform::processor_count() > 1;
    }

    // Each within its own range, but not yet in agreement with the others or with the source.
    EncSettings settings;

    // What set-up turns into working settings.
    std::optional<RateMode> quantiser_mode;  // holds over the VBR mode
    std::optional<RateMode> vbr_mode;
    int file_size_kbytes = 0;
    std::optional<int> max_kbit;
    std::optional<bool> top_field_first;
    ChromaFormat chroma_format = ChromaFormat::yuv420;
    bool matrix_without_tables = false;
    bool last_i_frame_flag = false;
    std::string chapter_name;

    // What the passes don't need to know.
    std::string ini_name;
    bool no_ini_flag = false;
    bool silent_flag = false;
    bool shutdown_flag = false;
    int wait_seconds = 5;
    int silent_wait_seconds = 0;  // only the command line sets it

    // The first value that could not be read. Reading goes on behind it, since a later "-silent" must still count.
    std::optional<Failure> failure;
    std::vector<std::string> warnings;

    void fail(Failure next) {
        if (!failure) failure = std::move(next);
    }
};

// The arguments are those behind the program's name.
GivenSettings read_settings(std::span<const std::string> arguments);

// Applies the lines of an ini file.
void read_ini_lines(GivenSettings& given, std::span<const std::string> lines);

}  // namespace movra
