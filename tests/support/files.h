// Files and folders for tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// The built tools directory.
inline const std::filesystem::path tools_dir = TOOLS_DIR;

// Sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

// A new folder that is removed, with all it holds, at the end of its scope.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Makes a file of that content and returns its path.
    std::filesystem::path write(std::string_view name, std::string_view content) const;

    std::vector<std::string> names() const { return names_in(path_); }

private:
    std::filesystem::path path_;
};

// The bytes of a file; none when it is missing.
std::string read_file(const std::filesystem::path& file);

}  // namespace test
