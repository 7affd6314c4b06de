// The files that the lists and memos are saved to and loaded from. A failure throws the message that the user sees.
#pragma once

#include "frontend/batch_text.h"

namespace zorbel {

std::string load_text(const std::string& file);
void save_text(const std::string& file, std::string_view text);

// Each line with CR LF behind it.
std::string text_of(const Lines& lines);

// A file in one of the window's directories.
struct FileIn {
    std::string directory;
    std::string name;

    std::string path() const { return directory + '\\' + name; }

    // It fails for an empty directory, which would otherwise mean the root folder.
    void save(std::string_view text) const;

    void remove() const;
};

}  // namespace zorbel
