// wavi: writes the sound of a script's source file as a WAV file.
#include "standins/frameserver/script.h"
#include "standins/tools/tool.h"

namespace tools {
namespace {

std::filesystem::path source_of(const std::string& script) {
    try {
        return input_path(frameserver::source_file_of(input_path(script)).string());
    } catch (const platform::AvisynthError& error) {
        throw Failure(error.message);
    }
}

void wavi(const Arguments& arguments) {
    const Arguments files = require_form(arguments, "SCRIPT OUTPUT");
    // A WAV file has no timestamps: a late start and the gaps must become silence, or the sound would run early.
    const Arguments writing = {"-map", "0:a:0",     "-af", "aresample=async=1:first_pts=0",
                               "-c:a", "pcm_s16le", "-f",  "wav"};
    run_ffmpeg({}, source_of(files[0]), writing, output_path(files[1]));
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) { return tools::run_tool(argc, argv, tools::wavi); }
