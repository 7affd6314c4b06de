// "Zorbel.ini", which keeps the window's place and a few of its texts from one start to the next.
#pragma once

#include <optional>

#include "frontend/batch_text.h"

namespace zorbel {

// Sections and keys are found in any case, and whatever else the file holds stays as it is.
class SettingsIni {
public:
    // A missing file is an empty one.
    SettingsIni();

    std::string text(std::string_view section, std::string_view key, std::string_view fallback) const;
    int integer(std::string_view section, std::string_view key, int fallback) const;

    void set(std::string_view section, std::string_view key, std::string_view value);
    void save() const;

private:
    struct Place {
        std::optional<size_t> key_line;
        std::optional<size_t> section_end;  // behind its last line that is not empty
    };

    Place find(std::string_view section, std::string_view key) const;

    Lines lines_;
};

}  // namespace zorbel
