// The help texts, and the pages of the documentation that the window links to.
#pragma once

#include <QUrl>
#include <filesystem>
#include <string>

#include "platform/paths.h"

namespace zorbel {

enum class WebPage { user_guide, development, support, sharpening };

// The pages lie at the same place beside the programs' folder in the build tree and where they are installed.
QUrl address_of(WebPage page, const std::filesystem::path& programs = platform::program_folder());

std::string denoise_help();
std::string sharpen_help();

}  // namespace zorbel
