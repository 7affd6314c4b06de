// Small test videos, made and read back by the ffmpeg command. Its failure is an exception.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

struct ClipRecipe {
    std::string source = "testsrc2";  // a lavfi source, with or without options: "color=c=red"
    int width = 64;
    int height = 48;
    std::string rate = "25";  // or a fraction: "30000/1001"
    int frames = 10;
    std::string options = "-c:v rawvideo -pix_fmt yuv420p";  // output options, split at blanks
};

// Writes the clip in the container that the file's extension names, and returns the file's path.
std::filesystem::path make_clip(const std::filesystem::path& file, const ClipRecipe& recipe = {});

// Every picture of a video once, in display order, without padding.
std::string decode_clip(const std::filesystem::path& file, std::string_view pixel_format = "yuv420p");

}  // namespace test
