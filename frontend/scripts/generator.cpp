/*
 * Turns each resize target into one batch line that writes a whole script per source file. The
 * rows of script_template are chained by their joiners into one pattern, and the user's texts are
 * filled in last.
 */
#include "frontend/scripts/generator.h"

namespace zorbel {
namespace {

// By Joiner.
constexpr std::string_view joiners[] = {
    R"( >"Zorbel_%%x.avs"& echo )",       // A
    R"( >>"Zorbel_%%x.avs"& echo )",      // B
    R"( >> "Zorbel_%%x.avs"& echo )",     // C
    R"( >> "Zorbel_%%x.avs" & echo )",    // D
    R"( >>"Zorbel_%%x.avs" & echo )",     // E
    R"( >> "Zorbel_%%x.avs" &echo )",     // F
    R"(  >> "Zorbel_%%x.avs" & echo )",   // G
    R"(  >>  "Zorbel_%%x.avs" & echo )",  // H
    R"(  >>"Zorbel_%%x.avs" & echo )",    // I
    R"(  >>  "Zorbel_%%x.avs"& echo )",   // J
    R"( >> "Zorbel_%%x.avs")",            // K
};

// The map holds views into the options, which have to outlive it.
Texts texts_of(const ScriptOptions& options) {
    return {
        {"source", options.source_directory},
        {"tools", options.tools_directory},
        {"file_mask", options.file_mask},
        {"source_filter", options.source_filter},
        {"conversion", options.conversion},
        {"preset", options.denoise_preset},
        {"load_sharpen", options.load_sharpen},
        {"sharpen", options.sharpen},
        {"threshold", options.threshold},
        {"strength", options.strength},
        {"mask", options.mask},
        {"highq", options.highq},
        {"load_reinterpolate", options.load_reinterpolate},
        {"reinterpolate", options.reinterpolate},
        {"plugin1", options.plugins[0]},
        {"plugin2", options.plugins[1]},
        {"plugin3", options.plugins[2]},
        {"command1", options.commands[0]},
        {"command2", options.commands[1]},
        {"command3", options.commands[2]},
        {"command4", options.commands[3]},
    };
}

}  // namespace

Lines script_generator_lines(const ScriptOptions& options) {
    Lines lines;
    for (const ResizeTarget& target : options.targets) {
        std::string pattern = R"(for %%x in ("{file_mask}") do echo )";
        for (const auto& [text, joiner] : script_template(options.mode, target)) {
            // The joiner ends one echo with its redirection and opens the next: rows r and s under
            // A and K give echo r >"Zorbel_%%x.avs"& echo s >> "Zorbel_%%x.avs". The enum's value
            // is the index, so both lists must keep the same order.
            pattern.append(text).append(joiners[static_cast<int>(joiner)]);
        }
        // The joiners' > and & belong to the pattern and stay operators, while those in a user's
        // text are escaped outside quotes.
        lines.push_back(fill_line(pattern, texts_of(options)));
    }
    return lines;
}

}  // namespace zorbel
