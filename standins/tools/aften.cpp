// aften: encodes a WAV file as AC-3.
#include <algorithm>

#include "standins/tools/tool.h"
#include "standins/tools/wav_file.h"

namespace tools {
namespace {

// In kbit/s.
constexpr std::string_view ac3_bitrates[] = {"32",  "40",  "48",  "56",  "64",  "80",  "96",  "112", "128", "160",
                                             "192", "224", "256", "320", "384", "448", "512", "576", "640"};

// Any file can be made stereo. Surround sound is taken only from a file that has it, which is what lets the upmix
// offer every one of its working files and get a single stream.
int output_channels(const std::string& mode, const std::filesystem::path& input) {
    if (mode == "2") return 2;
    if (mode != "7") throw Failure("the channel mode must be 2 or 7");
    const int channels = channel_count(input);
    if (channels != 5 && channels != 6) throw Failure(input.filename().string() + " has no 5 or 6 channels");
    return channels;
}

void aften(const Arguments& arguments) {
    const auto values = match_form(arguments, "INPUT -acmod MODE -readtoeof 1 -b BITRATE OUTPUT");
    if (!values || std::ranges::count(ac3_bitrates, values->at(2)) == 0) {
        throw Failure("choose an AC-3 bitrate such as 192 or 448: INPUT -acmod MODE -readtoeof 1 -b BITRATE OUTPUT");
    }
    const auto input = input_path(values->at(0));
    Arguments reading = {"-f", "wav"};
    // If it could seek, ffmpeg would search the samples behind the header's length for tags.
    if (outgrows_header(input)) append(reading, {"-ignore_length", "1", "-seekable", "0"});
    run_ffmpeg(reading, input,
               {"-ac", std::to_string(output_channels(values->at(1), input)), "-b:a", values->at(2) + "k", "-f", "ac3"},
               output_path(values->at(3)));
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) { return tools::run_tool(argc, argv, tools::aften); }
