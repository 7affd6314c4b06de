#include "standins/tools/sox_command.h"

#include "platform/text.h"
#include "standins/tools/wav_file.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

// Whatever type it is told, sox opens what a file of such a name lists, also in front of a "?" as in a web address.
void refuse_playlist(const fs::path& input) {
    const std::string name = platform::lower_case(input.string()) + '?';
    for (const char* extension : {".m3u?", ".pls?"}) {
        if (name.find(extension) != name.npos) throw Failure("sox would take " + input.string() + " for a playlist");
    }
}

}  // namespace

void run_sox(const SoxCommand& command) {
    const fs::path output = output_path(command.output);
    // Normalising keeps the whole track in a temporary file, for which there is most likely room beside the output.
    Arguments arguments = {"-V1", "--no-dither", "--temp", output.parent_path()};
    append(arguments, command.options);
    std::vector<fs::path> inputs;
    for (const std::string& name : command.inputs) {
        inputs.push_back(input_path(name));
        refuse_playlist(inputs.back());
        if (outgrows_header(inputs.back())) arguments.push_back("--ignore-length");
        append(arguments, {"--no-glob", "-t", "wav", inputs.back()});
    }
    append(arguments, {"--no-glob", "-t", "wav", output});
    append(arguments, command.effects);
    produce(output, inputs, [&] { run_program("sox", arguments); });
}

}  // namespace tools
