/*
 * Compares a name with a mask in one scan that falls back to the latest star, and lists the
 * regular files of a folder whose names fit.
 */
#include "standins/batchrun/masks.h"

#include <algorithm>

#include "platform/text.h"

namespace batchrun {

// After a mismatch only the latest star has to take one more character, so no mask can make this explode.
bool matches(std::string_view mask, std::string_view name) {
    size_t m = 0, n = 0, star = mask.npos, star_end = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            star_end = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || platform::equal_in_any_case(mask.substr(m, 1), name.substr(n, 1)))) {
            ++m;
            ++n;
        } else if (star != mask.npos) {
            m = star + 1;
            n = ++star_end;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the mask may only be stars: "a*" fits "a", but "a?"
    // does not.
    return mask.find_first_not_of('*', m) == mask.npos;
}

std::vector<std::string> matching_files(const std::filesystem::path& folder, std::span<const std::string> masks) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that can't be opened gives an end iterator, and so an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename();
        const auto fits = [&](const std::string& mask) { return matches(mask, name); };
        if (std::ranges::any_of(masks, fits) && entry.is_regular_file(error)) names.push_back(name);
    }
    // The name itself settles the order of names that differ in case alone.
    std::ranges::sort(names, {}, [](const std::string& name) { return std::pair(platform::lower_case(name), name); });
    return names;
}

}  // namespace batchrun
