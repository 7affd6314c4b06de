// Pulldown on a coded MPEG-2 video stream: the frame rate code and the field flags change, the pictures stay.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace tools {

struct Pulldown {
    int frame_rate_code;
    int64_t fields;  // so many fields are shown
    int64_t frames;  // for so many coded frames
};

// The rates are decimals, where "23.976" and its kin mean 24000/1001 and so on. The destination must be a rate of
// MPEG-2, and the source between two thirds of it and all of it.
Pulldown plan_pulldown(std::string_view source_rate, std::string_view destination_rate);

// It stops early when `output` fails.
void apply_pulldown(const Pulldown& pulldown, std::istream& input, std::ostream& output);

}  // namespace tools
