// The clips of the test doubles for the frame server and the decoder plug-in: a moving texture, with faults on demand.
// A script or a project for a double is the text of such a record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/frame_server.h"

namespace test {

struct SyntheticClip {
    int width = 64;
    int height = 48;
    int frames = 40;
    uint32_t rate_numerator = 25;
    uint32_t rate_denominator = 1;
    uint32_t pixel_type = platform::pixel_type_yv12;
    int noise = 0;                // up to this much is added to every sample, anew in each frame
    std::set<int> cuts = {};      // frames that start a scene of another brightness and colour
    std::set<int> failing = {};   // frames that can't be fetched
    std::set<int> changing = {};  // frames that are `change` brighter from their second reading on
    int change = 40;
    int surplus = 0;             // a script's frames have this many more rows and columns than it says
    std::string error = {};      // one line: the import fails with this message, as the frame server's own error...
    bool foreign_error = false;  // ...or as an exception of another type

    // Writes the script or the project, and returns its path.
    std::filesystem::path write(const std::filesystem::path& file) const;

    // Throws std::runtime_error for a file that `write` did not make.
    static SyntheticClip read(const std::filesystem::path& file);

    platform::VideoInfo info() const { return {width, height, rate_numerator, rate_denominator, frames, pixel_type}; }

    // The Y, Cb or Cr plane of a frame's first reading, without row gaps. YUY2 has chroma planes of the full height.
    std::vector<uint8_t> plane(int frame, int plane) const;
};

}  // namespace test
