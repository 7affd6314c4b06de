// File masks: "*" stands for any characters, "?" for one, and case does not count.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace batchrun {

bool matches(std::string_view mask, std::string_view name);

// The sorted names of the files in `folder` that match one of the masks.
std::vector<std::string> matching_files(const std::filesystem::path& folder, std::span<const std::string> masks);

}  // namespace batchrun
