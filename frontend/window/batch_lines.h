// The lines of "qvbatch.bat", which runs in the source directory, and of "pulldownbatch.bat", which runs in the target
// directory after it.
#pragma once

#include "frontend/batch_text.h"

namespace zorbel {

struct Directories {
    std::string tools, target, pulldown, audio;
};

struct Bitrates {
    std::string average, maximum;
};

struct Quantisers {
    std::string quantiser, p_factor, b_factor;
    bool limited;  // by the VBV and the maximum bitrate
    std::string maximum;
};

// Movra on every script and project: in two passes, at constant quantisers, or as the template alone says.
std::string encode_line(const Directories& directories, const Bitrates& rates, std::string_view template_file);
std::string encode_line(const Directories& directories, const Quantisers& rates, std::string_view template_file);
std::string encode_line(const Directories& directories, std::string_view template_file);

std::string pulldown_line(const Directories& directories, std::string_view source_rate,
                          std::string_view destination_rate);

enum class AudioJob { stereo_ac3, surround_ac3, upmix_ac3, export_resampled, export_plain };

struct AudioOptions {
    std::string dither, bitrate;
};

Lines audio_lines(const Directories& directories, const AudioOptions& options, AudioJob job);

Lines encode_batch_closing();
Lines pulldown_batch_closing(const Directories& directories, bool shut_down);

}  // namespace zorbel
