// The clip of a video file.
#pragma once

#include <filesystem>

#include "standins/frameserver/clip.h"

namespace frameserver {

// YUY2 stays YUY2; all else arrives as YV12.
ClipRef open_source(const std::filesystem::path& file, const std::shared_ptr<CacheBudget>& budget);

}  // namespace frameserver
