/*
 * Builds the ffmpeg command lines that make a clip from a lavfi source and unpack a clip into raw
 * samples. Both go through run_ffmpeg.
 */
#include "tests/support/clips.h"

#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace test {

fs::path make_clip(const fs::path& file, const ClipRecipe& recipe) {
    const bool has_options = recipe.source.find('=') != std::string::npos;
    // The first option follows "=", later ones ":": "testsrc2" becomes
    // "testsrc2=size=64x48:rate=25", and "color=c=red" becomes "color=c=red:size=64x48:rate=25".
    const std::string source = recipe.source + (has_options ? ":" : "=") + "size=" + std::to_string(recipe.width) +
                               "x" + std::to_string(recipe.height) + ":rate=" + recipe.rate;
    run_ffmpeg("-f lavfi", source, "-frames:v " + std::to_string(recipe.frames) + " " + recipe.options, file);
    return file;
}

std::string decode_clip(const fs::path& file, std::string_view pixel_format) {
    const TempFolder folder;
    run_ffmpeg("", file, "-an -fps_mode passthrough -f rawvideo -pix_fmt " + std::string(pixel_format),
               folder / "pictures");
    return read_file(folder / "pictures");
}

}  // namespace test
