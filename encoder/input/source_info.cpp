/*
 * Tells the input type from a name's ending and matches a frame rate to its MPEG-2 code.
 */
#include "encoder/input/source_info.h"

#include <cmath>

#include "encoder/base/mpeg2.h"
#include "platform/text.h"

namespace movra {

InputType detect_input_type(std::string_view input_name) {
    std::string name = platform::lower_case(platform::trimmed(input_name));
    if (name.ends_with('\0')) name.pop_back();
    if (name.ends_with(".avs")) return InputType::script;
    return name.ends_with(".d2v") ? InputType::project : InputType::unknown;
}

FrameRate frame_rate_code_of(uint32_t numerator, uint32_t denominator) {
    constexpr double frame_rate_tolerance = 0.01;
    const double rate = static_cast<double>(numerator) / denominator;
    for (int code = 1; code < std::ssize(frame_rate_table); ++code) {
        // 30000/1001 is about 29.970 and matches 29.97, not 30. The tolerance must stay below the
        // 0.024 between 23.976 and 24.
        if (std::abs(rate - frame_rate_table[code]) <= frame_rate_tolerance) return {rate, code};
    }
    return {rate, 0};
}

}  // namespace movra
