#include "standins/tools/sox_command.h"

#include "standins/tools/wav_file.h"

namespace fs = std::filesystem;

namespace tools {

void run_sox(const SoxCommand& command) {
    const fs::path output = output_path(command.output);
    // Normalising keeps the whole track in a temporary file, for which there is most likely room beside the output.
    Arguments arguments = {"-V1", "--no-dither", "--temp", output.parent_path()};
    append(arguments, command.options);
    std::vector<fs::path> inputs;
    for (const std::string& name : command.inputs) {
        inputs.push_back(input_path(name));
        if (outgrows_header(inputs.back())) arguments.push_back("--ignore-length");
        append(arguments, {"--no-glob", "-t", "wav", inputs.back()});
    }
    append(arguments, {"--no-glob", "-t", "wav", output});
    append(arguments, command.effects);
    produce(output, inputs, [&] { run_program("sox", arguments); });
}

}  // namespace tools
