// What kind of input a name stands for, and what an opened source says about itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/frame_server.h"

namespace movra {

enum class InputType { unknown, script, project };

// By the name's ending, ".avs" or ".d2v" in any case.
InputType detect_input_type(std::string_view input_name);

enum class SourceKind { unsupported, planar_420, packed_yuy2 };

struct SourceInfo : platform::VideoInfo {
    SourceKind source_kind() const {
        if (is_yuy2()) return SourceKind::packed_yuy2;
        return is_planar_420() ? SourceKind::planar_420 : SourceKind::unsupported;
    }
};

struct FrameRate {
    double frame_rate = 0;
    int frame_rate_code = 0;  // 0: not a rate of MPEG-2
};

FrameRate frame_rate_code_of(uint32_t numerator, uint32_t denominator);

}  // namespace movra
