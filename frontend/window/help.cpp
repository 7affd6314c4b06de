/*
 * Supplies two plain help texts and the addresses of the documentation pages. Every address is a
 * local file URL built from the programs' folder, so the pages need no network. The sharpening
 * help asks address_of for its last line, and so ends with the address of a page on this machine.
 */
#include "frontend/window/help.h"

namespace zorbel {

QUrl address_of(WebPage page, const std::filesystem::path& programs) {
    // In the order of WebPage, because the enumerator is the index: sharpening is 3 and gives
    // msharpen.md. A page added to the enum needs its name at the same place here, or the read
    // goes past the end.
    constexpr const char* names[] = {"zorbel.md", "questions.md", "support.md", "msharpen.md"};
    // For programs in /opt/zorbel/bin this starts from /opt/zorbel. With a slash at the end,
    // parent_path would drop only the slash.
    const auto folder = programs.parent_path() / DOCS_FOLDER;
    return QUrl::fromLocalFile(QString::fromStdString(folder / names[static_cast<int>(page)]));
}

// The names have to match the presets that ComboBox2 offers.
std::string denoise_help() {
    return "To make things easier here are some presets.\n"
           "(preset=movieHQ) // Movie Hi Quality (good DVD source)\n \n"
           "(preset=movieLQ) // Movie Low Quality (noisy DVD source or most captures)\n \n"
           "(preset=animeHQ) // Anime Hi Quality (good DVD source)\n \n"
           "(preset=animeLQ) // Anime Low Quality (noisy DVD source)\n \n"
           "(preset=animeBQ) // Anime Bad Quality\n \n"
           "(preset=vhsBQ) // VHS capture Bad Quality (some captures)\n \n"
           "(preset=NoisyDV) // For Noisy DV (Digital Video)\n \n"
           "(preset=GoodDV) // For Good DV (Digital Video)\n \n"
           "You can also enter your own values in the text box as long as you include the parentheses.";
}

std::string sharpen_help() {
    return "Following is the syntax for MSharpen (replace parameter_list with your comma-separated list of named "
           "parameters):\n\n"
           "threshold (0-255, default 10): This parameter determines what is detected as edge detail and thus "
           "sharpened.  To see what edge detail areas will be sharpened, use the 'mask' parameter.\n \n"
           "strength (0-255, default 100): This is the strength of the sharpening to be applied to the edge detail "
           "areas.  It is applied only to the edge detail areas as determined by the 'threshold' parameter.\n"
           "Strength 255 is the strongest sharpening.\n \n"
           "mask (true/false, default false): When set to true, the areas to be sharpened are shown in white against "
           "a black background. Use this to set the level of detail to be sharpened. This function also makes a basic "
           "edge detection filter.\n \n"
           "highq (true/false, default true): This parameter lets you tradeoff speed for quality of detail detection. "
           "Set it to true for the best detail detection. Set it to false for maximum speed.\n \n\n"
           "For more information you can visit the website of MSharpen.\n" +
           address_of(WebPage::sharpening).toString().toStdString();
}

}  // namespace zorbel
