// sox: the steps of the upmix that split, filter and merge channels, in the words of today's sox.
#include "standins/tools/sox_command.h"
#include "standins/tools/wav_file.h"

namespace tools {
namespace {

void take_channel(const Arguments& files, const char* channel) {
    if (channel_count(input_path(files[0])) != 2) throw Failure(files[0] + " is not stereo");
    run_sox({.inputs = {files[0]}, .output = files[1], .effects = {"remix", channel, "rate", "48000"}});
}

// The inputs come in the order of AC-3. A WAV file has left, right, centre, LFE and then the rear channels.
void merge_six_channels(const Arguments& files) {
    run_sox({.options = {"--combine", "merge"},
             .inputs = {files.begin(), files.end() - 1},
             .output = files.back(),
             .effects = {"remix", "1", "3", "2", "6", "4", "5"}});
}

void sox(const Arguments& arguments) {
    if (auto files = match_form(arguments, "-V INPUT -r 48000 -c1 OUTPUT avg -l")) return take_channel(*files, "1");
    if (auto files = match_form(arguments, "-V INPUT -r 48000 -c1 OUTPUT avg -r")) return take_channel(*files, "2");
    if (auto files = match_form(arguments, "-V -v 0.5 INPUT OUTPUT lowp 150")) {
        return run_sox(
            {.inputs = {files->front()}, .output = files->back(), .effects = {"vol", "0.5", "lowpass", "-1", "150"}});
    }
    if (auto files = match_form(arguments, "-V -M LEFT CENTRE RIGHT REAR_LEFT REAR_RIGHT LFE -c6 -t wav OUTPUT")) {
        return merge_six_channels(*files);
    }
    throw Failure("the arguments are not those of a step of Zorbel's upmix");
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) { return tools::run_tool(argc, argv, tools::sox); }
