// How the encoder names itself: in the log, in the stream, in the dialog.
#pragma once

#include <string_view>

namespace movra {

inline constexpr std::string_view banner = "Movra - MPEG2 encoder - rel. 0.24.0.0 beta";
inline constexpr std::string_view program_title = banner.substr(0, banner.find(" - rel."));

}  // namespace movra
