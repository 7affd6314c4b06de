// The help texts, and the pages of the documentation that the window links to.
#pragma once

#include <QUrl>
#include <string>

namespace zorbel {

enum class WebPage { user_guide, development, support, sharpening };

QUrl address_of(WebPage page);

std::string denoise_help();
std::string sharpen_help();

}  // namespace zorbel
