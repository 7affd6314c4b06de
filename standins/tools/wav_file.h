// What the audio tools need to know of a WAV file.
#pragma once

#include <filesystem>

namespace tools {

int channel_count(const std::filesystem::path& wav);

// Whether the file is too long for the 32-bit length in its header, as two hours of six channels are.
bool outgrows_header(const std::filesystem::path& wav);

}  // namespace tools
