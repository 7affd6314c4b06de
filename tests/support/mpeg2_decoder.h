// An MPEG-2 video stream as libavcodec, at its strictest, decodes it. A complaint of the decoder is an exception.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace test {

struct DecodedPicture {
    char type;
    bool interlaced;
    bool top_field_first;
    std::array<std::vector<uint8_t>, 3> planes;  // without row gaps
    std::array<int, 2> pan_scan;                 // in sixteenths of a sample
};

struct CodedPicture {
    char type;
    int bytes;  // with the headers before it
    int fields;
};

struct DecodedStream {
    int width, height, profile, level;
    double frame_rate;
    int64_t max_bitrate, vbv_bits;
    std::vector<DecodedPicture> pictures;  // in display order
    std::vector<CodedPicture> coded;       // in coding order
};

DecodedStream decode_mpeg2(std::string_view stream);

// The lowest fullness of the buffer of ISO/IEC 13818-2 annex C, in bits.
double lowest_vbv_fullness(const DecodedStream& stream);

int largest_difference(std::span<const uint8_t> a, const uint8_t* b);
double mean_squared_difference(std::span<const uint8_t> a, const uint8_t* b);

}  // namespace test
