#include "tests/support/clips.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test {
namespace {

std::string for_shell(std::string_view word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? "'\\''" : std::string(1, c);
    return quoted + "'";
}

// What the command writes to its standard output.
std::string run_ffmpeg(const std::string& arguments) {
    const std::string command = "ffmpeg -nostdin -v error -y " + arguments;
    FILE* pipe = popen(command.c_str(), "re");
    if (!pipe) throw std::runtime_error("can't start " + command);
    std::string output;
    std::array<char, 1 << 16> chunk;
    while (const size_t size = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), size);
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return output;
}

}  // namespace

fs::path make_clip(const fs::path& file, const ClipRecipe& recipe) {
    const bool has_options = recipe.source.find('=') != std::string::npos;
    const std::string source = recipe.source + (has_options ? ":" : "=") + "size=" + std::to_string(recipe.width) +
                               "x" + std::to_string(recipe.height) + ":rate=" + recipe.rate;
    run_ffmpeg("-f lavfi -i " + for_shell(source) + " -frames:v " + std::to_string(recipe.frames) + " " +
               recipe.options + " " + for_shell(file.string()));
    return file;
}

std::string decode_clip(const fs::path& file, std::string_view pixel_format) {
    return run_ffmpeg("-i " + for_shell(file.string()) + " -an -fps_mode passthrough -f rawvideo -pix_fmt " +
                      for_shell(pixel_format) + " -");
}

}  // namespace test
